#!/usr/bin/env bash
# The window refuses a broken font with one line naming the file, and draws nothing: an empty and a truncated
# fonts/DejaVuSans.ttf in a copy of the content. Skips when Xvfb or the window build is missing.
set -u
bin="$1"
src="$2"
. "$src/tests/lib/checks.sh"
. "$src/tests/lib/window.sh"
need_tools "window font" xvfb-run
scratch window-font
cp -r "$src/content" "$work/content"
font="$work/content/fonts/DejaVuSans.ttf"

run_with_font() {  # run_with_font NAME: the window's run with the font as it is now, into $work/NAME.*
    # The game's own exit status: xvfb-run may replace it with one of its own when cleaning up fails.
    in_xvfb 60 bash -c 'rc_file="$1"; shift; "$@"; echo $? > "$rc_file"' _ "$work/$1.rc" \
        "$bin" --content "$work/content" --data-dir "$work/data-$1" \
        --scene MainMenu --frames 5 --screenshot "$work/$1.png" > "$work/$1.log" 2> "$work/$1.err"
}

: > "$font"
run_with_font empty
skip_without_window "window font" "$work/empty.log"
head -c 20000 "$src/content/fonts/DejaVuSans.ttf" > "$font"
run_with_font truncated

check "an empty font stops the window with exit 1" test "$(cat "$work/empty.rc")" = 1
check "the empty font's line names the file and the reason" \
    has_line "$work/empty.err" "kinhold: the window cannot draw: font $font: 0 bytes; a font has 1024 to 33554432"
check "a truncated font stops the window with exit 1" test "$(cat "$work/truncated.rc")" = 1
check "the truncated font's line says so" grep -q "^kinhold: the window cannot draw: font $font: truncated" \
    "$work/truncated.err"
check "no screenshot is written" test ! -e "$work/empty.png" -a ! -e "$work/truncated.png"
[ "$fail" -eq 0 ] || for run in empty truncated; do echo "--- $run: exit $(cat "$work/$run.rc")"; cat "$work/$run.log" "$work/$run.err"; done
finish "window font"
