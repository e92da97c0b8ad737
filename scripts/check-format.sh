#!/usr/bin/env bash
# Fails when a tracked C++ file differs from what clang-format makes of it (.clang-format at the root).
#
#   bash scripts/check-format.sh          list the files that need formatting, exit 1 if any
#   bash scripts/check-format.sh --fix    format them in place
set -euo pipefail
cd "$(dirname "$0")/.."
clang_format="${CLANG_FORMAT:-clang-format}"
command -v "$clang_format" > /dev/null || { echo "check-format: $clang_format not found" >&2; exit 2; }

mapfile -t files < <(git ls-files -co --exclude-standard -- '*.h' '*.hpp' '*.cpp' '*.cc' | grep -v '^build/' |
                     while IFS= read -r f; do [ -f "$f" ] && echo "$f"; done)
if [ "${1:-}" = "--fix" ]; then
    printf '%s\0' "${files[@]}" | xargs -0 -n 50 "$clang_format" -i --style=file
    exit 0
fi
bad=()
for f in "${files[@]}"; do
    "$clang_format" --style=file --dry-run -Werror "$f" > /dev/null 2>&1 || bad+=("$f")
done
if [ ${#bad[@]} -gt 0 ]; then
    printf 'needs formatting: %s\n' "${bad[@]}"
    echo "check-format: ${#bad[@]} file(s) differ from .clang-format; run: bash scripts/check-format.sh --fix" >&2
    exit 1
fi
echo "check-format: ${#files[@]} files match .clang-format"
