#!/usr/bin/env bash
# The test command: install dependencies, configure, build, run every test.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh

build=${QM_BUILD_DIR:-build}
jobs=$(nproc)

cmake -S . -B "$build" -G Ninja \
    -DCMAKE_BUILD_TYPE=Release \
    -DQM_WERROR=ON \
    -DQM_UNITY=ON
cmake --build "$build" -j "$jobs"
ctest --test-dir "$build" --output-on-failure -j "$jobs" --timeout 300
