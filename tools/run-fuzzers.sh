#!/usr/bin/env bash
# Builds the fuzz targets (clang, libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer) in a build folder of their own and runs each for
# the given number of seconds (default 60), starting from its seed corpus in
# tests/fuzz/corpus and with its dictionary in tests/fuzz/dictionaries if it
# has one, as many at once as there are cores (each target is one process).
# New inputs collect in <build>/fuzz-corpus; an input that breaks a target is
# written to <build>/fuzz-findings and the script fails.
# VSR_FUZZ_SEED fixes libFuzzer's seed (CI uses 1); unset, every run differs.
# An input that takes longer than 10 seconds fails the run: the slowest input
# the readers take (a bank at their bounds) takes about 3 seconds in this
# instrumented build on a loaded machine, everything else well under one.
#
#     tools/run-fuzzers.sh [seconds per target] [build folder]
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
seconds="${1:-60}"
build="${2:-$root/build-fuzz}"
targets=(HostStateFuzzer ClapStateFuzzer ClapParamTextFuzzer PresetFileFuzzer BankImportFuzzer)
# The targets that read XML text share one dictionary.
declare -A dictionaries=(
    [HostStateFuzzer]=xml.dict [ClapStateFuzzer]=xml.dict
    [PresetFileFuzzer]=xml.dict [BankImportFuzzer]=xml.dict)

# Only the fuzz targets and the shared code they link: no test programs, no
# benchmarks.
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DVSR_SANITIZER=address,undefined -DVSR_BUILD_FUZZERS=ON \
    -DVSR_BUILD_TESTS=OFF -DVSR_BUILD_BENCHMARKS=OFF
cmake --build "$build" --parallel "$("$root/tools/build-jobs.sh")" --target vsr_fuzzers

mkdir -p "$build/fuzz-findings"

start() # target
{
    mkdir -p "$build/fuzz-corpus/$1"
    local dictionary=()
    [ -n "${dictionaries[$1]:-}" ] && dictionary=(-dict="$root/tests/fuzz/dictionaries/${dictionaries[$1]}")
    "$build/tests/fuzz/$1" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=4096 -print_final_stats=1 -seed="${VSR_FUZZ_SEED:-0}" \
        "${dictionary[@]}" \
        -artifact_prefix="$build/fuzz-findings/$1-" \
        "$build/fuzz-corpus/$1" "$root/tests/fuzz/corpus/$1" > "$build/fuzz-findings/$1.log" 2>&1 &
    running[$!]="$1"
}

failed=()

# Waits for one running target and reports how it ended.
finish_one()
{
    local pid status=0
    wait -n -p pid "${!running[@]}" || status=$?
    local target="${running[$pid]}"
    unset "running[$pid]"
    local log="$build/fuzz-findings/$target.log"

    echo "== $target: $seconds s"
    if [ "$status" -ne 0 ]; then
        tail -n 80 "$log" >&2
        echo "$target found a fault; the input that shows it is in $build/fuzz-findings" >&2
        failed+=("$target")
    else
        grep -E '^(Done|stat::number_of_executed_units|stat::peak_rss_mb)' "$log" || true
    fi
}

declare -A running=()
trap 'kill "${!running[@]}" 2> /dev/null || true' EXIT
at_once="$(nproc)"

for target in "${targets[@]}"; do
    [ "${#running[@]}" -ge "$at_once" ] && finish_one
    start "$target"
done

while [ "${#running[@]}" -gt 0 ]; do
    finish_one
done

[ "${#failed[@]}" -eq 0 ] || { echo "Faults found by: ${failed[*]}" >&2; exit 1; }
