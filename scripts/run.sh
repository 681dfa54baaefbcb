#!/usr/bin/env bash
# Builds the project and runs a demonstration job on the simulated programmer: a small seeded
# image is erased, blank-checked, programmed, verified and read back in four sockets, with the
# Skip scheme placing it around the factory bad blocks of two of them. Options given to this
# script are passed on to `nandprog run` (e.g. --fpga 0x0010, --stream, --fault 3:erase-fail:2).
# The script ends with nandprog's own exit status.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
jobs=$(nproc)
[ "$jobs" -le 8 ] || jobs=8
cmake -S . -B build/native >/dev/null
cmake --build build/native -j"$jobs" >/dev/null

demo=build/demo
mkdir -p "$demo"
image=$demo/image.bin
# Six blocks of 64 pages of 2112 bytes, the same bytes on every run: 2048 random main bytes
# and 64 spare bytes left erased (an image without ECC, no bad-block mark in it).
bytes=$((6 * 64 * 2112))
if command -v python3 >/dev/null; then
    python3 -c 'import random, sys
r = random.Random(2024)
sys.stdout.buffer.write(b"".join(r.randbytes(2048) + b"\xff" * 64 for _ in range(int(sys.argv[1]) // 2112)))' \
        "$bytes" >"$image"
else
    LC_ALL=C awk -v n="$bytes" 'BEGIN { srand(2024)
        for (i = 0; i < n; i++) printf "%c", (i % 2112 < 2048) ? int(rand() * 256) : 255 }' >"$image"
fi
if [ "$(wc -c <"$image")" -ne "$bytes" ]; then
    echo "could not make the demo image $image" >&2
    exit 3
fi

status=0
build/native/nandprog run --image "$image" \
    --set "Bad block handling type=1" \
    --bad 2:1,4 --bad 3:2 \
    --ops erase,blank-check,program,verify,read --read-out "$demo/readback.bin" \
    "$@" || status=$?
echo "nandprog exit status: $status"
if [ "$status" -eq 0 ] && [ -f "$demo/readback.bin" ]; then
    if cmp -s "$image" "$demo/readback.bin"; then
        echo "the image read back from the first socket equals the image"
    else
        echo "the image read back from the first socket differs from the image"
        status=1
    fi
fi
exit "$status"
