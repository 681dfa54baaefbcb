#!/usr/bin/env bash
# Builds the project and runs a demonstration job on the simulated programmer.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build/native >/dev/null
cmake --build build/native -j"$(nproc)" >/dev/null
if [ -x build/native/nandprog ]; then
    exec build/native/nandprog "$@"
fi
echo "the command-line host is not built yet"
