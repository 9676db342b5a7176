#!/usr/bin/env bash
# The test command: install dependencies, configure, build, run every test.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh

build=${QM_BUILD_DIR:-build}
jobs=$(nproc)

# The benchmarks are built to check that they build; QM_BENCH_OPTIMIZED=ON builds them for timing.
cmake -S . -B "$build" -G Ninja \
    -DCMAKE_BUILD_TYPE=Release \
    -DQM_WERROR=ON \
    -DQM_UNITY=ON \
    -DQM_BENCH_OPTIMIZED="${QM_BENCH_OPTIMIZED:-OFF}"
cmake --build "$build" -j "$jobs"
ctest --test-dir "$build" --output-on-failure -j "$jobs" --timeout 300
