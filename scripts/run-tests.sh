#!/usr/bin/env bash
# Sets everything up and runs every test: once on a plain build (g++), once built with clang,
# AddressSanitizer and UndefinedBehaviorSanitizer, and every fuzz target for a short, bounded
# time. Tests run headless. BRASSVALE_JOBS bounds the parallel build and test jobs.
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

# Drops the configuration of a build folder made with another C++ compiler: CMake keeps the
# compiler of a folder's first configuration.
forget_other_compiler() {
    local dir=$1 compiler=$2
    local cache="$dir/CMakeCache.txt"
    if [ -f "$cache" ] && ! grep -qx "CMAKE_CXX_COMPILER:[A-Z]*=$(command -v "$compiler")" "$cache"; then
        rm -rf "$cache" "$dir/CMakeFiles"
    fi
}

echo "== plain build"
run_suite "$root/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo
echo "== fuzz targets, a short bounded run each"
bash "$root/scripts/run-fuzz.sh"
echo "== sanitized build (clang)"
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
export LSAN_OPTIONS="suppressions=$root/tests/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
forget_other_compiler "$root/build-sanitize" clang++-14
run_suite "$root/build-sanitize" -DCMAKE_BUILD_TYPE=Debug -DBRASSVALE_SANITIZE=ON -DBRASSVALE_BENCHMARKS=OFF \
    -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14
