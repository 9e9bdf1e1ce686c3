#!/usr/bin/env bash
# The city errands day (day 3 on level selection) played in a real window under Xvfb with X pointer
# clicks and arrow keys (xdotool): from level selection to the mission-complete panel, with
# screenshots along the way. Not a ctest entry: it runs in real time, about a minute and a half.
#
# Usage: tests/xvfb/play_day2.sh BIN [SRC] [OUT]   (OUT keeps the screenshots and logs; default a temp dir)
set -u
bin="$(realpath "$1")"
src="$(realpath "${2:-$(dirname "$0")/../..}")"
out="${3:-$(mktemp -d /tmp/play-day2.XXXXXX)}"
for tool in xvfb-run xdotool xwd python3; do
    command -v "$tool" >/dev/null 2>&1 || { echo "play_day2: needs $tool (scripts/setup installs it)"; exit 2; }
done
mkdir -p "$out/data"
# Days 1 and 2 already played: the save as the errands day's test seeds it.
python3 "$src/tests/lib/save_edit.py" "$src/tests/fuzz/corpus/save_file/default.sav" "$out/data/Kinhold.Data" \
    Activity=2 UnlockActivity=2 m_PlayerData.PlayerCoins=250 m_LevelsData.1.Unlock=true m_LevelsData.2.Unlock=true \
    > /dev/null || exit 2
timeout 300 xvfb-run -a -s "-screen 0 1280x720x24" \
    python3 "$src/tests/xvfb/drive_day2.py" "$bin" "$src/content" "$out/data" "$out" | tee "$out/drive.log"
rc=${PIPESTATUS[0]}
echo "play_day2: screenshots and logs in $out"
exit "$rc"
