#!/usr/bin/env bash
# Sets everything up and runs every test: once on a plain build, once built with
# AddressSanitizer and UndefinedBehaviorSanitizer, and every fuzz target for a short,
# bounded time. Tests run headless. BRASSVALE_JOBS bounds the parallel build and test jobs.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/scripts/jobs.sh"
bash "$root/scripts/setup-deps.sh"

run_suite() {
    local dir=$1; shift
    cmake -S "$root" -B "$dir" -G Ninja "$@" > /dev/null
    cmake --build "$dir" -j "$jobs"
    (cd "$dir" && ctest --output-on-failure -j "$jobs" --timeout 300)
}

echo "== plain build"
run_suite "$root/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo
echo "== fuzz targets, a short bounded run each"
bash "$root/scripts/run-fuzz.sh"
echo "== sanitized build"
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
export LSAN_OPTIONS="suppressions=$root/tests/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
run_suite "$root/build-sanitize" -DCMAKE_BUILD_TYPE=Debug -DBRASSVALE_SANITIZE=ON -DBRASSVALE_BENCHMARKS=OFF
