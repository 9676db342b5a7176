#!/usr/bin/env bash
# The run command: install dependencies, configure, build, start the program.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh

build=${QM_BUILD_DIR:-build}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQM_UNITY=ON
cmake --build "$build" -j "$(nproc)" --target quillmoor
exec "$build/src/quillmoor" "$@"
