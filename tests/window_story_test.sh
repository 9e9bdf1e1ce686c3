#!/usr/bin/env bash
# The window draws level 0's story moments: the opening cutscene (its close shot, with the skip
# button) and the talk with mum (the dialogue box with her name). Skips when Xvfb or the window
# build is missing.
set -u
bin="$1"
src="$2"
. "$src/tests/lib/checks.sh"
. "$src/tests/lib/window.sh"
need_tools "window story" xvfb-run
scratch window-story
shoot() {  # shoot FRAME NAME
    in_xvfb 300 "$bin" --content "$src/content" --data-dir "$work/data-$2" \
        --input "$src/tests/scenarios/window/level0_story.json" --frames "$1" --screenshot "$work/$2.png" > "$work/$2.log" 2>&1
}
shoot 960 cutscene
rc=$?
skip_without_window "window story" "$work/cutscene.log"
shoot 1500 dialogue
rc2=$?
if [ $rc -ne 0 ] || [ $rc2 -ne 0 ] || [ ! -f "$work/cutscene.png" ] || [ ! -f "$work/dialogue.png" ]; then
    cat "$work/cutscene.log" "$work/dialogue.log"
    echo "FAILED: the screenshot runs exit $rc and $rc2"
    exit 1
fi
python3 - "$src/tests" "$work/cutscene.png" "$work/dialogue.png" <<'PY'
import sys
sys.path.insert(0, sys.argv[1])
from window_png_check import load

def colour(path, x, y):
    w, h, bpp, rows = load(path)
    return tuple(rows[y][x * bpp:x * bpp + 3])

def near(c, want, tol=30):
    return all(abs(a - b) <= tol for a, b in zip(c, want))

failed = []
# The skip button (#374151) shows during the cutscene, top right (below its glossy top strip).
c = colour(sys.argv[2], 1130, 145)
if not near(c, (55, 65, 81)): failed.append("no skip button in the cutscene: %s" % (c,))
# The dialogue box (#fffbeb) is up, with the speaker's tab (#f59e0b) on it.
c = colour(sys.argv[3], 600, 535)
if not near(c, (255, 251, 235)): failed.append("no dialogue box: %s" % (c,))
c = colour(sys.argv[3], 200, 480)
if not near(c, (245, 158, 11)): failed.append("no speaker tab: %s" % (c,))
for f in failed: print("FAILED:", f)
sys.exit(1 if failed else 0)
PY
rc=$?
if [ $rc -ne 0 ]; then exit 1; fi
echo "window story: passed"
