#!/usr/bin/env bash
# Builds the fuzz targets (clang, libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer) in a build folder of their own and runs each for
# the given number of seconds (default 60), starting from its seed corpus in
# tests/fuzz/corpus. New inputs collect in <build>/fuzz-corpus; an input that
# breaks a target is written to <build>/fuzz-findings and the script fails.
# VSR_FUZZ_SEED fixes libFuzzer's seed (CI uses 1); unset, every run differs.
#
#     tools/run-fuzzers.sh [seconds per target] [build folder]
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
seconds="${1:-60}"
build="${2:-$root/build-fuzz}"
targets=(HostStateFuzzer ClapStateFuzzer ClapParamTextFuzzer PresetFileFuzzer BankImportFuzzer)

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DVSR_SANITIZER=address,undefined -DVSR_BUILD_FUZZERS=ON
cmake --build "$build" --target vsr_fuzzers

mkdir -p "$build/fuzz-findings"

for target in "${targets[@]}"; do
    echo "== $target: $seconds s"
    mkdir -p "$build/fuzz-corpus/$target"
    log="$build/fuzz-findings/$target.log"

    if ! "$build/tests/fuzz/$target" -max_total_time="$seconds" -timeout=25 -rss_limit_mb=4096 -print_final_stats=1 -seed="${VSR_FUZZ_SEED:-0}" \
        -artifact_prefix="$build/fuzz-findings/$target-" \
        "$build/fuzz-corpus/$target" "$root/tests/fuzz/corpus/$target" > "$log" 2>&1; then
        tail -n 80 "$log" >&2
        echo "$target found a fault; the input that shows it is in $build/fuzz-findings" >&2
        exit 1
    fi

    grep -E '^(Done|stat::number_of_executed_units|stat::peak_rss_mb)' "$log" || true
done
