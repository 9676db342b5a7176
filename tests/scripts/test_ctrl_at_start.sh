#!/usr/bin/env bash
# The Ctrl-at-start question with a real keyboard: on a virtual X display (xvfb-run), Ctrl is held down
# with xdotool before the start-up test runs on Qt's X platform. The server keeps its state when the
# last client leaves (-noreset): else xdotool's leaving would let go of the key.
# Usage: test_ctrl_at_start.sh TEST_APP_PROGRAM
set -euo pipefail

program=$1
exec xvfb-run -a -s "-noreset -screen 0 1280x1024x24" bash -c '
    xdotool keydown ctrl
    status=0
    QT_QPA_PLATFORM=xcb QM_CTRL_HELD_AT_START=1 "$0" --gtest_filter=Startup.CtrlHeldAtStartAsksWhetherToResetTheSettings || status=$?
    xdotool keyup ctrl
    exit $status' "$program"
