#!/usr/bin/env bash
# Builds and runs every test three ways: natively, with the address and undefined-behaviour
# sanitizers, and as a 32-bit big-endian PowerPC build under user-mode emulation. The three
# builds run side by side; each then prints the test runner's closing line, and a failure in
# any of them fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh --cross
jobs=${JOBS:-$(nproc)}

build() { # name, cmake options...: configure, build and test; the report goes to build/NAME.report
    local name=$1
    shift
    local start=$SECONDS log="build/$name.log"
    if ! cmake -S . -B "build/$name" -DNANDALG_WERROR=ON "$@" >"$log" 2>&1; then
        cat "$log"
        echo "$name: configure failed"
        return 1
    fi
    if ! cmake --build "build/$name" -j"$jobs" >>"$log" 2>&1; then
        grep -E "error|Error" -A3 "$log" | head -n 150
        echo "$name: build failed"
        return 1
    fi
    local rc=0
    ctest --test-dir "build/$name" -j"$jobs" --output-on-failure --timeout 900 --no-tests=error \
        >"build/$name/ctest.log" 2>&1 || rc=$?
    if [ $rc -ne 0 ]; then
        tail -n 400 "build/$name/ctest.log"
    else
        grep -E "tests passed" "build/$name/ctest.log" || tail -n 5 "build/$name/ctest.log"
    fi
    echo "$name: $((SECONDS - start)) s"
    return $rc
}

mkdir -p build
names=(native sanitize powerpc)
build native >build/native.report 2>&1 &
pids=($!)
# The sanitizers' instrumentation makes the compiler's may-be-uninitialised analysis report
# false positives inside the standard library; the native build keeps that warning.
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
    build sanitize -DNANDALG_SANITIZE=ON -DNANDALG_GTEST_FROM_SOURCE=ON -DCMAKE_BUILD_TYPE=Debug \
    "-DCMAKE_CXX_FLAGS=-O1 -Wno-maybe-uninitialized" >build/sanitize.report 2>&1 &
pids+=($!)
build powerpc -DCMAKE_TOOLCHAIN_FILE=cmake/powerpc-linux-gnu.cmake >build/powerpc.report 2>&1 &
pids+=($!)

status=0
for i in 0 1 2; do
    rc=0
    wait "${pids[$i]}" || rc=$?
    echo "=== ${names[$i]} build"
    cat "build/${names[$i]}.report"
    [ $rc -eq 0 ] || status=1
done
[ $status -eq 0 ] && echo "all three builds passed" || echo "FAILED: see the builds above"
exit $status
