#!/usr/bin/env bash
# The window draws the main menu: a screenshot under Xvfb is the window's size and not blank.
# Skips when Xvfb or the window build is missing.
set -u
bin="$1"
src="$2"
. "$src/tests/lib/checks.sh"
. "$src/tests/lib/window.sh"
need_tools "window screenshot" xvfb-run
scratch window-screenshot
in_xvfb 120 "$bin" --content "$src/content" --data-dir "$work/data" \
    --scene MainMenu --frames 200 --screenshot "$work/menu.png" > "$work/run.log" 2>&1
rc=$?
skip_without_window "window screenshot" "$work/run.log"
if [ $rc -ne 0 ] || [ ! -f "$work/menu.png" ]; then
    cat "$work/run.log"
    echo "FAILED: the screenshot run exits $rc"
    exit 1
fi
if ! python3 "$src/tests/window_png_check.py" "$work/menu.png" 1280 720; then
    echo "FAILED: the main menu screenshot is blank or the wrong size"
    exit 1
fi
echo "window screenshot: passed"
