#!/usr/bin/env bash
# A real X pointer click in the window: on the level selection screen, clicking the first level's
# button starts level 0. Skips when Xvfb, xdotool or the window build is missing.
set -u
bin="$1"
src="$2"
for tool in xvfb-run xdotool; do
    if ! command -v "$tool" >/dev/null 2>&1; then echo "window click: skipped (no $tool)"; exit 0; fi
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Under the sanitizer build the GL driver, loaded and unloaded by SDL, leaves allocations no stack
# can name; the headless tests keep leak checking for our own code.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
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
timeout 90 xvfb-run -a -s "-screen 0 1280x720x24" bash "$work/drive.sh" "$bin" "$src" "$work" > "$work/drive.log" 2>&1
if grep -q "this build has no window" "$work/run.log" 2>/dev/null; then echo "window click: skipped (no window build)"; exit 0; fi
if grep -q "cannot open a window" "$work/run.log" 2>/dev/null; then
    cat "$work/run.log" | head -n 5
    echo "FAILED: no window opened under Xvfb (the headless demo ran instead)"
    exit 1
fi
if ! grep -qxF "MorningAtHome Activity Start" "$work/run.log" 2>/dev/null; then
    cat "$work/drive.log" "$work/run.log" 2>/dev/null | tail -n 30
    echo "FAILED: clicking the first level did not start level 0"
    exit 1
fi
echo "window click: passed"
