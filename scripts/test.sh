#!/usr/bin/env bash
# Builds and runs every test three ways: natively, with the address and undefined-behaviour
# sanitizers, and as a 32-bit big-endian PowerPC build under user-mode emulation.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh --cross
jobs=$(nproc)
status=0

run() { # name, cmake options...
    local name=$1
    shift
    echo "=== $name build"
    cmake -S . -B "build/$name" -DNANDALG_WERROR=ON "$@" >/dev/null
    cmake --build "build/$name" -j"$jobs" >"build/$name.log" 2>&1 || { cat "build/$name.log"; return 1; }
    ctest --test-dir "build/$name" -j"$jobs" --output-on-failure --timeout 900 2>&1 | tail -n 40
    return "${PIPESTATUS[0]}"
}

run native || status=1
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
    run sanitize -DNANDALG_SANITIZE=ON -DNANDALG_GTEST_FROM_SOURCE=ON || status=1
run powerpc -DCMAKE_TOOLCHAIN_FILE=cmake/powerpc-linux-gnu.cmake || status=1
exit $status
