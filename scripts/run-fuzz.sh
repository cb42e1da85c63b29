#!/usr/bin/env bash
# Builds the fuzz targets with clang and libFuzzer (plus AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs each for a short, bounded time. Any crash, leak
# or sanitizer report fails the run and keeps the input under build-fuzz/artifacts/.
# BRASSVALE_JOBS bounds the parallel build jobs.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/scripts/jobs.sh"
dir="$root/build-fuzz"
seconds=${FUZZ_SECONDS:-10}
CC=clang-14 CXX=clang++-14 cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DBRASSVALE_FUZZ=ON -DBRASSVALE_SANITIZE=ON -DBRASSVALE_BENCHMARKS=OFF > /dev/null
cmake --build "$dir" --target fuzz_targets -j "$jobs"

export ASAN_OPTIONS="detect_leaks=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
mkdir -p "$dir/artifacts"
ran=0
for target in "$dir"/fuzz/fuzz_*; do
    [ -x "$target" ] || continue
    name=$(basename "$target")
    corpus="$dir/corpus/$name"
    rm -rf "$corpus" && mkdir -p "$corpus"
    echo "-- $name"
    if ! "$target" "$corpus" -max_total_time="$seconds" -rss_limit_mb=2048 -print_final_stats=0 \
        -artifact_prefix="$dir/artifacts/$name-" > "$dir/$name.log" 2>&1; then
        cat "$dir/$name.log"
        echo "$name failed; the input is under $dir/artifacts/" >&2
        exit 1
    fi
    tail -n 1 "$dir/$name.log"
    ran=$((ran + 1))
done
[ "$ran" -gt 0 ] || { echo "no fuzz targets were built" >&2; exit 1; }
