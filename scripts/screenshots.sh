#!/usr/bin/env bash
# Starts the editor on a virtual X display (Xvfb) and writes a picture of each of its windows as it comes
# up (the splash, the main window) into a folder, then closes it; then runs the tour of the main window
# (tests/ui/tour: start, DejaVu Sans, panels shown, a second font, a glyph window fitted and mid-drag, the
# overview and a hint, the progress dialog, the add wizard's pages, the designer's features frame and
# layout explorer, the shaping proof window, the pair list, the layout code editor with its completion
# list and a refused compile, the OpenType designer with its preview), one NN-name.png a step.
# Usage: scripts/screenshots.sh [FOLDER]   (default: build/screenshots)
set -euo pipefail
cd "$(dirname "$0")/.."

build=${QM_BUILD_DIR:-build}
folder=${1:-$build/screenshots}
scripts/install-deps.sh
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQM_UNITY=ON >/dev/null
cmake --build "$build" -j "$(nproc)" --target quillmoor test_ui >/dev/null
mkdir -p "$folder"
folder=$(cd "$folder" && pwd)
# A home of its own, so that the pictures show the first start and nothing of the user's settings.
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
QM_HOME="$home" xvfb-run -a -s "-screen 0 1600x1000x24" env QT_QPA_PLATFORM=xcb \
    "$build/src/quillmoor" --screenshots="$folder"
QM_HOME="$home" QM_TOUR_FOLDER="$folder" xvfb-run -a -s "-screen 0 1600x1000x24" env QT_QPA_PLATFORM=xcb \
    "$build/tests/test_ui" --gtest_filter='Tour.*'
ls -1 "$folder"/*.png
