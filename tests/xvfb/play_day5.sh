#!/usr/bin/env bash
# Garden day (day 5) played in a real window with the X pointer and keyboard: from level selection,
# walking with the keys along the garden table, the girl's missing letters, the boy's pictures, mum's
# questions (three hearts) and the family puzzle dragged piece by piece, to mission complete.
# Usage: tests/xvfb/play_day5.sh BUILD/kinhold [WORKDIR]   (screenshots and the log go to WORKDIR)
# Needs Xvfb, xdotool and xwd (x11-apps). Not a ctest entry: it takes about two minutes.
set -u
bin="$(realpath "$1")"
src="$(cd "$(dirname "$0")/../.." && pwd)"
work="${2:-$(mktemp -d)}"
mkdir -p "$work"
if [ -z "${DISPLAY:-}" ]; then
    exec timeout 400 xvfb-run -a -s "-screen 0 1280x720x24" "$0" "$bin" "$work"
fi
. "$src/tests/xvfb/lib.sh"
trap stop_game EXIT

# Day 5 is the sixth button, second row: Levels spans the window less 20 each side, from 140 down.
open_day 5 5 450 365 GardenDay
sleep 2
shot 01_start
click 640 370  # the opening alert's OK

talk() {  # talk: walk-up done; the action button, then the two-line talk clicked through
    sleep 0.4
    click 1130 550
    sleep 1.2
    for _ in 1 2 3; do click 1040 640; sleep 0.8; done
    sleep 0.6
}
# Along the table to the girl's end, then each next game a step further east.
hold d 0.6
talk
shot 02_letters
for _ in 1 2 3 4; do pick_until_right 4.6 730 380 890 380 1050 380 || fail "the letters"; done
wait_for "Missing letters" 10 || fail "the letters task did not tick"

hold d 0.78
talk
shot 03_pictures
for _ in 1 2 3 4; do pick_until_right 2.4 390 528 640 528 890 528 || fail "the pictures"; done
wait_for "Picture game" 10 || fail "the picture task did not tick"

hold d 0.83
talk
shot 04_questions
# Most of mum's answers are the first one: trying that first keeps the hearts.
for _ in 1 2 3 4; do pick_until_right 2.4 340 500 640 500 940 500 || fail "mum's questions"; done
wait_for "Mum's questions" 10 || fail "the question task did not tick"

hold d 0.72
talk
shot 05_puzzle
# Piece k waits in tray slot s (4, 8, 1, 6, 0, 3, 7, 2, 5) and belongs to zone k; both grids count from
# the top left, in window pixels.
slots=(4 8 1 6 0 3 7 2 5)
for k in 0 1 2 3 4 5 6 7 8; do
    s=${slots[$k]}
    drag $((890 + 140 * (s % 3))) $((200 + 140 * (s / 3))) $((350 + 160 * (k % 3))) $((230 + 160 * (k / 3)))
    [ "$k" -eq 4 ] && shot 06_puzzle_half
done
wait_for "puzzle Complete" 10 || fail "the puzzle was not solved"
sleep 2.5
shot 07_all_done
click 162 304  # the task panel's finish button
wait_for "GardenDay Activity Completed" 15 || fail "the day did not end"
sleep 2
shot 08_complete
echo "day 5 played: $work"
