#!/usr/bin/env bash
# A portrait window: the game shows in a landscape band across the middle with black bars above and below,
# and a real X pointer click lands where it is drawn (clicking the first level's button in the band starts
# level 0; a click on the bar does nothing). Skips when Xvfb, xdotool or the window build is missing.
set -u
bin="$1"
src="$2"
. "$src/tests/lib/checks.sh"
. "$src/tests/lib/window.sh"
need_tools "window portrait" xvfb-run xdotool python3
scratch window-portrait
"$bin" --headless --content "$src/content" --data-dir "$work/data" --frames 60 > "$work/splash.log" 2>&1

timeout 90 xvfb-run -a -s "-screen 0 720x1280x24" "$bin" --content "$src/content" --data-dir "$work/data" \
    --scene LevelSelection --window-size 720x1280 --frames 30 --screenshot "$work/shot.png" > "$work/shot.log" 2>&1
skip_without_window "window portrait" "$work/shot.log"
check "the screenshot is written" test -s "$work/shot.png"
# The band is 720x405 from y=438 (top-down); above and below it is black, inside it the backdrop.
check "black above and below the band, the screen inside it" python3 - "$work/shot.png" <<'PY'
import sys, zlib, struct
data = open(sys.argv[1], "rb").read()
pos, chunks = 8, []
while pos < len(data):
    n, kind = struct.unpack(">I4s", data[pos:pos + 8]); chunks.append((kind, data[pos + 8:pos + 8 + n])); pos += 12 + n
w, h, depth, colour = struct.unpack(">IIBB", dict(chunks)[b"IHDR"][:10])
raw = zlib.decompress(b"".join(c for k, c in chunks if k == b"IDAT"))
bpp = 4 if colour == 6 else 3
stride, rows, prev = w * bpp, [], bytearray(w * bpp)
for y in range(h):
    f, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
    for i in range(stride):
        a = line[i - bpp] if i >= bpp else 0; b = prev[i]; c = prev[i - bpp] if i >= bpp else 0
        if f == 1: line[i] = (line[i] + a) & 255
        elif f == 2: line[i] = (line[i] + b) & 255
        elif f == 3: line[i] = (line[i] + (a + b) // 2) & 255
        elif f == 4:
            p = a + b - c; pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
            line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
    rows.append(line); prev = line
px = lambda x, y: tuple(rows[y][x * bpp:x * bpp + 3])
ok = (w, h) == (720, 1280) and px(360, 100) == (0, 0, 0) and px(360, 1200) == (0, 0, 0) \
    and px(10, 440) != (0, 0, 0) and px(710, 840) != (0, 0, 0)
sys.exit(0 if ok else 1)
PY

cat > "$work/drive.sh" <<'INNER'
set -u
bin="$1"; src="$2"; work="$3"
"$bin" --content "$src/content" --data-dir "$work/data" --scene LevelSelection --window-size 720x1280 \
    > "$work/run.log" 2>&1 &
pid=$!
wid=$(timeout 20 xdotool search --sync --name '^Kinhold$' | head -n 1)
if [ -z "$wid" ]; then kill -TERM "$pid" 2>/dev/null; wait "$pid"; echo "no window appeared"; exit 0; fi
sleep 1.5
# On the black bar above the band, over where the level's button would be unscaled: nothing.
xdotool mousemove --window "$wid" 150 215 click 1
sleep 1
grep -q "MorningAtHome Activity Start" "$work/run.log" && echo "the bar started a level"
# The first level's button in the band: (150, 215) of the 1280x720 screen at 0.5625, 438 down.
xdotool mousemove --window "$wid" 84 559 click 1
for _ in $(seq 1 50); do
    grep -q "MorningAtHome Activity Start" "$work/run.log" && break
    sleep 0.2
done
kill -TERM "$pid" 2>/dev/null
wait "$pid"
INNER
timeout 90 xvfb-run -a -s "-screen 0 720x1280x24" bash "$work/drive.sh" "$bin" "$src" "$work" > "$work/drive.log" 2>&1
check "a click on the bar does nothing" test "$(grep -c "the bar started a level" "$work/drive.log")" -eq 0
check "a click on the first level in the band starts level 0" grep -qxF "MorningAtHome Activity Start" "$work/run.log"
[ "$fail" -eq 0 ] && rm -f "$work/shot.png" || cat "$work/drive.log" "$work/run.log" 2>/dev/null | tail -n 30
finish "window portrait"
