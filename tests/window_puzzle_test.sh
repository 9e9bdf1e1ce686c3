#!/usr/bin/env bash
# The puzzle in a window with a piece held over a zone: the zone's glow is drawn white round its own
# piece and red round another, and the preview is drawn whole (a picture, not nine-sliced like a panel).
# Skips when Xvfb or the window build is missing.
set -u
bin="$1"
src="$2"
. "$src/tests/lib/checks.sh"
. "$src/tests/lib/window.sh"
need_tools "window puzzle" xvfb-run
scratch window-puzzle
cp -r "$src/content" "$work/content"
cp "$src/tests/scenarios/puzzle/PuzzleTest.json" "$work/content/scenes/"

shot() {  # shot NAME: the screen with tests/scenarios/puzzle/NAME.json held mid-drag, into $work/NAME.png
    in_xvfb 120 "$bin" --content "$work/content" --data-dir "$work/data-$1" --seed 5 --scene PuzzleTest \
        --frames 200 --input "$src/tests/scenarios/puzzle/$1.json" --screenshot "$work/$1.png" > "$work/$1.log" 2>&1
}
# pixel NAME X Y TEST: the pixel at X, Y (from the top left) of NAME.png passes TEST, a Python
# expression in r, g and b.
pixel() {
    python3 - "$src/tests" "$work/$1.png" "$2" "$3" "$4" <<'PY'
import sys
sys.path.insert(0, sys.argv[1])
from window_png_check import load
w, h, bpp, rows = load(sys.argv[2])
x, y = int(sys.argv[3]), int(sys.argv[4])
r, g, b = rows[y][x * bpp:x * bpp + 3]
ok = eval(sys.argv[5])
if not ok:
    print(f"pixel ({x}, {y}) is ({r}, {g}, {b})")
sys.exit(0 if ok else 1)
PY
}

shot mid_drag
skip_without_window "window puzzle" "$work/mid_drag.log"
check "the own-zone shot is taken" test -f "$work/mid_drag.png"
check "the glow round its own piece is white" pixel mid_drag 438 230 "r > 200 and g > 200 and b > 200"
check "the preview is drawn whole: the mother's red dress where the picture has it" pixel mid_drag 160 243 "r > 180 and g < 90 and b < 90"
shot mid_drag_wrong
check "the wrong-zone shot is taken" test -f "$work/mid_drag_wrong.png"
check "the glow round another piece is red" pixel mid_drag_wrong 598 390 "r > 200 and g < 120 and b < 120"
finish window-puzzle
