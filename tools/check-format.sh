#!/usr/bin/env bash
# Fails, naming each file, where a C++ source of the project differs from what clang-format 14
# makes of it with the project's .clang-format; `clang-format-14 -i <file>` mends it.
set -u
cd "$(dirname "$0")/.."
command -v clang-format-14 > /dev/null || { echo "clang-format-14 is not installed" >&2; exit 1; }
mapfile -d '' files < <(find src tests bench fuzz tools \( -name '*.cpp' -o -name '*.h' \) -print0 | sort -z)
report=$(clang-format-14 --dry-run --Werror "${files[@]}" 2>&1)
if [ -n "$report" ]; then
    echo "Not formatted:"
    sed -n 's/^\([^:]*\):[0-9]*:[0-9]*: error: code should be clang-formatted.*/  \1/p' <<< "$report" | sort -u
    exit 1
fi
echo "${#files[@]} files formatted"
