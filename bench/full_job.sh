#!/usr/bin/env bash
# A full job on the simulated programmer, timed as a whole process: a seeded random image of
# 1000 blocks is erased, blank-checked, programmed and verified in four sockets with the Skip
# scheme and a few factory bad blocks per socket, once on the NAND engine (FPGA 0xF117) and
# once driven by the processor (FPGA 0x0010). For each run it prints the wall time, the peak
# memory and nandprog's own report of virtual time against the chips' data-sheet minimum.
# Goals on an 8-core machine: engine path under 3 s, host-driven path under 15 s, peak memory
# under 1.2 GB.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD:-build/bench}
jobs=$(nproc)
[ "$jobs" -le 8 ] || jobs=8
mkdir -p "$build"
# Link-time optimisation: every simulated bus access crosses from the module into the board
# model, and the calls between them are most of what a job costs.
if ! { cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INTERPROCEDURAL_OPTIMIZATION=ON &&
    cmake --build "$build" -j"$jobs" --target nandprog; } \
    >"$build/build.log" 2>&1; then
    tail -n 50 "$build/build.log"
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

bad=(--bad 1:17,250 --bad 2:3,600,901 --bad 3:44 --bad 4:128,129,777)
status=0
for fpga in 0xF117 0x0010; do
    echo "=== FPGA $fpga"
    rc=0
    start=$(date +%s.%N)
    if [ -x /usr/bin/time ]; then
        /usr/bin/time -f "%e %M" -o "$work/time.txt" "$build/nandprog" run --image "$image" \
            --set "Bad block handling type=1" "${bad[@]}" --fpga "$fpga" >"$work/out-$fpga.txt" || rc=$?
    else
        "$build/nandprog" run --image "$image" --set "Bad block handling type=1" "${bad[@]}" --fpga "$fpga" \
            >"$work/out-$fpga.txt" || rc=$?
    fi
    end=$(date +%s.%N)
    grep -E "^socket |virtual time|not run|ended with error" "$work/out-$fpga.txt" || true
    if [ -f "$work/time.txt" ]; then
        # The last line: a failing command's status note comes first.
        read -r wall peak < <(tail -n 1 "$work/time.txt")
        echo "wall time ${wall} s, peak memory $((peak / 1024)) MB, exit status $rc"
        rm -f "$work/time.txt"
    else
        echo "wall time $(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.2f", b - a }') s, exit status $rc"
    fi
    [ "$rc" -eq 0 ] || status=1
done
exit "$status"
