#!/usr/bin/env bash
# A real X pointer click in the window: on the level selection screen, clicking the first level's
# button starts level 0. Skips when Xvfb, xdotool or the window build is missing.
set -u
bin="$1"
src="$2"
. "$src/tests/lib/checks.sh"
. "$src/tests/lib/window.sh"
need_tools "window click" xvfb-run xdotool
scratch window-click
# The splash makes the save record, which unlocks the first level.
"$bin" --headless --content "$src/content" --data-dir "$work/data" --frames 60 > "$work/splash.log" 2>&1

cat > "$work/drive.sh" <<'INNER'
set -u
bin="$1"; src="$2"; work="$3"
"$bin" --content "$src/content" --data-dir "$work/data" --scene LevelSelection > "$work/run.log" 2>&1 &
pid=$!
wid=$(timeout 20 xdotool search --sync --name '^Kinhold$' | head -n 1)
if [ -z "$wid" ]; then kill -TERM "$pid" 2>/dev/null; wait "$pid"; echo "no window appeared"; exit 0; fi
sleep 1.5
# The first level's button: Levels fills the 1280x720 canvas less 20 at the sides, 80 at the top and
# 20 at the bottom; Level1 is 280x120 centred 160 in and 60 down from its top-left, so its centre is
# (180, 200) from the window's top-left. Click left of centre, clear of the advert badge's corner.
xdotool mousemove --window "$wid" 150 215 click 1
for _ in $(seq 1 50); do
    grep -q "MorningAtHome Activity Start" "$work/run.log" && break
    sleep 0.2
done
kill -TERM "$pid" 2>/dev/null
wait "$pid"
INNER
in_xvfb 90 bash "$work/drive.sh" "$bin" "$src" "$work" > "$work/drive.log" 2>&1
skip_without_window "window click" "$work/run.log"
if grep -q "cannot open a window" "$work/run.log" 2>/dev/null; then
    head -n 5 "$work/run.log"
    echo "FAILED: no window opened under Xvfb (the headless demo ran instead)"
    exit 1
fi
if ! grep -qxF "MorningAtHome Activity Start" "$work/run.log" 2>/dev/null; then
    cat "$work/drive.log" "$work/run.log" 2>/dev/null | tail -n 30
    echo "FAILED: clicking the first level did not start level 0"
    exit 1
fi
echo "window click: passed"
