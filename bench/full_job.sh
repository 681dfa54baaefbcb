#!/usr/bin/env bash
# A full job on the simulated programmer, timed as a whole process, next to its yardstick.
#
# A seeded random image of 1000 blocks is erased, blank-checked, programmed and verified in four
# sockets with the Skip scheme and a few factory bad blocks per socket, on each of the three
# paths: the NAND engine (FPGA 0xF117), the image streamed from storage into the engine
# (0xF117, --stream) and the processor driving every cycle (FPGA 0x0010). The yardstick is
# bench/loop/JobLoop.cpp: the same pages filled, scanned, copied and compared by plain loops,
# which is what this machine needs for the job's work without any simulation. Each run is
# made RUNS times (default 3) and its best wall time kept; the table gives the wall time, its
# ratio to the yardstick and the peak memory. Each path then runs once more with a read of the
# first socket added, for its peak memory with a read (and the read-back is compared with the
# image). Last come nandprog's own reports of virtual time against the chips' data-sheet
# minimum.
#
# Goals: engine path within 1.5x of the yardstick, stream within 2x, host-driven within 5x;
# peak memory under 1.2 GB on every path, with a read too. A benchmark, not a test: the exit
# status says only whether every job passed.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD:-build/bench}
runs=${RUNS:-3}
jobs=$(nproc)
[ "$jobs" -le 8 ] || jobs=8
mkdir -p "$build"
# Link-time optimisation: every simulated bus access crosses from the module into the board
# model, and the calls between them are most of what a job costs.
if ! { cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INTERPROCEDURAL_OPTIMIZATION=ON &&
    cmake --build "$build" -j"$jobs" --target nandprog job_loop; } \
    >"$build/build.log" 2>&1; then
    tail -n 50 "$build/build.log"
    exit 3
fi
if [ ! -x /usr/bin/time ]; then
    echo "full_job.sh needs /usr/bin/time (Debian package time) for the peak memory" >&2
    exit 3
fi

work=$build/full_job
mkdir -p "$work"
image=$work/image.bin
bytes=$((1000 * 64 * 2112))
# Random main bytes, erased spare bytes.
if [ "$(stat -c %s "$image" 2>/dev/null || echo 0)" -ne "$bytes" ]; then
    python3 -c 'import random, sys
r = random.Random(1000)
sys.stdout.buffer.write(b"".join(r.randbytes(2048) + b"\xff" * 64 for _ in range(int(sys.argv[1]) // 2112)))' \
        "$bytes" >"$image"
fi

job=(run --image "$image" --set "Bad block handling type=1"
    --bad 1:17,250 --bad 2:3,600,901 --bad 3:44 --bad 4:128,129,777)
ops=erase,blank-check,program,verify
status=0

# measure NAME RUNS COMMAND...: runs the command RUNS times; sets wall (the best, s) and peak
# (the largest, MB); the last run's output is in $work/out-NAME.txt.
measure() {
    local name=$1 n=$2 rc
    shift 2
    wall= peak=0
    for ((i = 0; i < n; i++)); do
        rc=0
        /usr/bin/time -f "%e %M" -o "$work/time.txt" "$@" >"$work/out-$name.txt" 2>&1 || rc=$?
        # The last line: a failing command's status note comes first.
        local w p
        read -r w p < <(tail -n 1 "$work/time.txt")
        if [ -z "$wall" ] || awk -v a="$w" -v b="$wall" 'BEGIN { exit !(a < b) }'; then wall=$w; fi
        [ "$p" -le "$peak" ] || peak=$p
        if [ "$rc" -ne 0 ]; then
            echo "$name: exit status $rc" >&2
            tail -n 20 "$work/out-$name.txt" >&2
            status=1
        fi
    done
    rm -f "$work/time.txt"
    peak=$((peak / 1024))
}

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2fx", a / b }'; }

measure loop "$runs" "$build/job_loop" "$image" 4
loop_wall=$wall loop_peak=$peak

names=(engine stream host-driven)
args=("--fpga 0xF117" "--fpga 0xF117 --stream" "--fpga 0x0010")
goals=(1.5 2 5)
declare -A walls peaks readpeaks
for k in 0 1 2; do
    name=${names[$k]}
    # shellcheck disable=SC2206
    extra=(${args[$k]})
    measure "$name" "$runs" "$build/nandprog" "${job[@]}" --ops "$ops" "${extra[@]}"
    walls[$name]=$wall peaks[$name]=$peak
    rm -f "$work/readback.bin"
    measure "$name-read" 1 "$build/nandprog" "${job[@]}" --ops "$ops,read" --read-out "$work/readback.bin" \
        "${extra[@]}"
    readpeaks[$name]=$peak
    if ! cmp -s "$image" "$work/readback.bin"; then
        echo "$name: the image read back from the first socket differs from the image" >&2
        status=1
    fi
    rm -f "$work/readback.bin"
done

echo "1000 blocks on four sockets: erase, blank check, program, verify (best of $runs runs)"
printf "%-12s %8s %12s %8s %10s %16s\n" path wall "/ yardstick" goal peak "peak with read"
printf "%-12s %7ss %12s %8s %7s MB %16s\n" yardstick "$loop_wall" 1.00x "" "$loop_peak" ""
for k in 0 1 2; do
    name=${names[$k]}
    printf "%-12s %7ss %12s %8s %7s MB %13s MB\n" "$name" "${walls[$name]}" "$(ratio "${walls[$name]}" "$loop_wall")" \
        "${goals[$k]}x" "${peaks[$name]}" "${readpeaks[$name]}"
done
echo "peak memory goal: under 1200 MB on every path"
for name in "${names[@]}"; do
    echo "=== $name"
    grep -E "^socket |virtual time|not run|ended with error" "$work/out-$name.txt" || true
done
exit "$status"
