#!/usr/bin/env bash
# Fails when a C++ file of the project differs from the style in .clang-format.
# With --fix it rewrites the files instead.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"

mapfile -t files < <(git ls-files '*.cpp' '*.h')
[ ${#files[@]} -gt 0 ] || exit 0

if [ "${1:-}" = "--fix" ]; then
    clang-format -i "${files[@]}"
    exit 0
fi

drifted=()
for file in "${files[@]}"; do
    clang-format --dry-run -Werror "$file" > /dev/null 2>&1 || drifted+=("$file")
done

if [ ${#drifted[@]} -gt 0 ]; then
    echo "These files differ from .clang-format (run tools/check-format.sh --fix):" >&2
    printf '  %s\n' "${drifted[@]}" >&2
    exit 1
fi
echo "Formatting: ${#files[@]} files match .clang-format."
