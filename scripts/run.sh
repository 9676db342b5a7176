#!/usr/bin/env bash
# The run command: install dependencies, configure, build, start the program. Without a display
# (neither DISPLAY nor WAYLAND_DISPLAY set) the editor runs on a virtual X display (xvfb-run), and says so.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh

build=${QM_BUILD_DIR:-build}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQM_UNITY=ON
cmake --build "$build" -j "$(nproc)" --target quillmoor
if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then
    echo "run.sh: no display (DISPLAY and WAYLAND_DISPLAY are not set): starting Quillmoor on a virtual" \
        "X display with xvfb-run -a; its windows are not visible (scripts/screenshots.sh takes pictures of them)" >&2
    exec xvfb-run -a -s "-screen 0 1600x1000x24" env QT_QPA_PLATFORM=xcb "$build/src/quillmoor" "$@"
fi
exec "$build/src/quillmoor" "$@"
