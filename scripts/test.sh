#!/usr/bin/env bash
# Builds and runs every test three ways: natively, with the address and undefined-behaviour
# sanitizers, and as a 32-bit big-endian PowerPC build under user-mode emulation. Each build
# prints the test runner's closing line; a failure in any build fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh --cross
jobs=${JOBS:-$(nproc)}
status=0

run() { # name, cmake options...
    local name=$1
    shift
    local start=$SECONDS
    echo "=== $name build"
    if ! cmake -S . -B "build/$name" -DNANDALG_WERROR=ON "$@" >"build/$name.log" 2>&1; then
        cat "build/$name.log"
        echo "$name: configure failed"
        return 1
    fi
    if ! cmake --build "build/$name" -j"$jobs" >>"build/$name.log" 2>&1; then
        tail -n 200 "build/$name.log"
        echo "$name: build failed"
        return 1
    fi
    local rc=0
    ctest --test-dir "build/$name" -j"$jobs" --output-on-failure --timeout 900 --no-tests=error >"build/$name/ctest.log" 2>&1 || rc=$?
    if [ $rc -ne 0 ]; then
        tail -n 400 "build/$name/ctest.log"
    else
        grep -E "tests passed" "build/$name/ctest.log" || tail -n 5 "build/$name/ctest.log"
    fi
    echo "$name: $((SECONDS - start)) s"
    return $rc
}

mkdir -p build
run native || status=1
# The sanitizers' instrumentation makes the compiler's may-be-uninitialised analysis report
# false positives inside the standard library; the native build keeps that warning.
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
    run sanitize -DNANDALG_SANITIZE=ON -DNANDALG_GTEST_FROM_SOURCE=ON \
    -DCMAKE_CXX_FLAGS=-Wno-maybe-uninitialized || status=1
run powerpc -DCMAKE_TOOLCHAIN_FILE=cmake/powerpc-linux-gnu.cmake || status=1
[ $status -eq 0 ] && echo "all three builds passed" || echo "FAILED: see the builds above"
exit $status
