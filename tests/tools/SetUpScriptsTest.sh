#!/usr/bin/env bash
# The set-up scripts with stand-ins for cmake, dpkg-query, id and sudo on the
# PATH: how many jobs they build with, who builds and installs, and that a
# module the build should have made is never skipped quietly.
set -uo pipefail

source_root="$1"
failures=0

check() # description, command...
{
    local description="$1"
    shift
    if "$@"; then
        echo "ok: $description"
    else
        echo "FAILED: $description" >&2
        failures=$((failures + 1))
    fi
}

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# A copy of the scripts, so that their build folder lands in the scratch folder.
mkdir -p "$work/root/tools" "$work/bin" "$work/home"
cp "$source_root"/tools/*.sh "$source_root/tools/packages.txt" "$work/root/tools/"

# Every package counts as installed; cmake only makes the modules it is told to.
cat > "$work/bin/dpkg-query" <<'STUB'
#!/usr/bin/env bash
echo "install ok installed"
STUB
cat > "$work/bin/cmake" <<'STUB'
#!/usr/bin/env bash
echo "cmake $*" >> "$STUB_LOG"
if [ "$1" = "--build" ]; then
    artefacts="$2/plugin/VelmorShaverRyn_artefacts/Release"
    for format in $STUB_MODULES; do
        mkdir -p "$artefacts/$format"
        touch "$artefacts/$format/Velmor Shaver Ryn Demo.$(echo "$format" | tr 'A-Z' 'a-z')"
    done
    if [ -z "${STUB_NO_FONT_LICENCES:-}" ]; then
        mkdir -p "$artefacts/CLAP/Velmor Shaver Ryn Demo font licences"
        touch "$artefacts/CLAP/Velmor Shaver Ryn Demo font licences/Carlito.txt"
    fi
fi
STUB
# sudo notes its call; with STUB_SUDO_RUNS set it also runs "-u user -H --
# command..." as real sudo does, with a reset environment.
cat > "$work/bin/sudo" <<'STUB'
#!/usr/bin/env bash
echo "sudo $*" >> "$STUB_LOG"
if [ -n "${STUB_SUDO_RUNS:-}" ] && [ "$1" = "-u" ] && [ "$3" = "-H" ] && [ "$4" = "--" ]; then
    shift 4
    exec env -i PATH="$PATH" HOME="$HOME" STUB_LOG="$STUB_LOG" STUB_MODULES="$STUB_MODULES" "$@"
fi
STUB
cat > "$work/bin/id" <<'STUB'
#!/usr/bin/env bash
if [ "${1:-}" = "-u" ]; then echo "${STUB_UID:-1000}"; else echo stub-user; fi
STUB
chmod +x "$work/bin/"*

export PATH="$work/bin:$PATH" HOME="$work/home" STUB_LOG="$work/log"
unset CMAKE_BUILD_PARALLEL_LEVEL SUDO_USER
jobs="$work/root/tools/build-jobs.sh"

# Jobs: one per core, at most one per 2 GB available, at least one.
check "8 cores, 8 GB available: 3 jobs" [ "$("$jobs" 8 8000000)" = 3 ]
check "8 cores, 64 GB available: 8 jobs" [ "$("$jobs" 8 67108864)" = 8 ]
check "4 cores, 1 GB available: 1 job" [ "$("$jobs" 4 1000000)" = 1 ]
check "an explicit level wins" [ "$(CMAKE_BUILD_PARALLEL_LEVEL=5 "$jobs" 8 1000000)" = 5 ]

install="$work/root/tools/build-and-install.sh"

# Both modules built: both installed, built with the capped job count.
: > "$work/log"
STUB_MODULES="VST3 CLAP" "$install" > "$work/out" 2>&1
check "both modules built: success" [ $? -eq 0 ]
check "VST3 module installed" [ -e "$work/home/.vst3/Velmor Shaver Ryn Demo.vst3" ]
check "CLAP module installed" [ -e "$work/home/.clap/Velmor Shaver Ryn Demo.clap" ]
check "font licences installed beside the CLAP module" [ -e "$work/home/.clap/Velmor Shaver Ryn Demo font licences/Carlito.txt" ]
check "the build is given a job count" grep -q -- "--build .* --parallel [0-9]" "$work/log"

# The CLAP module missing: a failure that says so, and nothing installed.
rm -rf "$work/home/.vst3" "$work/home/.clap" "$work/root/build-release"
STUB_MODULES="VST3" "$install" > "$work/out" 2>&1
check "a missing CLAP module fails the run" [ $? -ne 0 ]
check "the failure names the module" grep -q "Velmor Shaver Ryn Demo.clap" "$work/out"
check "nothing installed" [ ! -e "$work/home/.vst3" ]

# The fonts' licences missing: a failure that names them, and nothing installed.
rm -rf "$work/home/.vst3" "$work/home/.clap" "$work/root/build-release"
STUB_NO_FONT_LICENCES=1 STUB_MODULES="VST3 CLAP" "$install" > "$work/out" 2>&1
check "missing font licences fail the run" [ $? -ne 0 ]
check "the failure names the licences" grep -q "Velmor Shaver Ryn Demo font licences" "$work/out"
check "nothing installed without the licences" [ ! -e "$work/home/.vst3" ]

# Run through sudo: the build and installation go back to the calling user.
: > "$work/log"
STUB_UID=0 SUDO_USER=alice STUB_MODULES="VST3 CLAP" "$install" > "$work/out" 2>&1
check "through sudo: success" [ $? -eq 0 ]
check "through sudo: rerun as the calling user" grep -q "^sudo -u alice -H -- $install" "$work/log"
check "through sudo: root builds nothing" bash -c "! grep -q '^cmake' '$work/log'"

# A job count given to the run through sudo still counts when the calling user
# builds.
: > "$work/log"
STUB_UID=0 SUDO_USER=alice STUB_SUDO_RUNS=1 CMAKE_BUILD_PARALLEL_LEVEL=97 STUB_MODULES="VST3 CLAP" "$install" > "$work/out" 2>&1
check "through sudo with a job count: success" [ $? -eq 0 ]
check "through sudo: the calling user builds with the job count given" grep -q -- "--build .* --parallel 97$" "$work/log"

[ "$failures" -eq 0 ]
