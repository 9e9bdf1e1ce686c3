#!/usr/bin/env bash
# The window draws the main menu: a screenshot under Xvfb is the window's size and not blank.
# Skips when Xvfb or the window build is missing.
set -u
bin="$1"
src="$2"
if ! command -v xvfb-run >/dev/null 2>&1; then echo "window screenshot: skipped (no xvfb-run)"; exit 0; fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Under the sanitizer build the GL driver, loaded and unloaded by SDL, leaves allocations no stack
# can name; the headless tests keep leak checking for our own code.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
timeout 120 xvfb-run -a -s "-screen 0 1280x720x24" "$bin" --content "$src/content" --data-dir "$work/data" \
    --scene MainMenu --frames 200 --screenshot "$work/menu.png" > "$work/run.log" 2>&1
rc=$?
if grep -q "this build has no window" "$work/run.log"; then echo "window screenshot: skipped (no window build)"; exit 0; fi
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
