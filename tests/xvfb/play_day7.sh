#!/usr/bin/env bash
# Movie night (day 7) played in a real window with the X pointer and keyboard: from level selection,
# walking with the keys, the popcorn shaken by taps, true or false with the family on the sofa, the film
# picked in the things game, the evening cutscene skipped, to mission complete.
# Usage: tests/xvfb/play_day7.sh BUILD/kinhold [WORKDIR]   (screenshots and the log go to WORKDIR)
# Needs Xvfb, xdotool and xwd.
set -u
bin="$(realpath "$1")"
src="$(cd "$(dirname "$0")/../.." && pwd)"
work="${2:-$(mktemp -d)}"
mkdir -p "$work"
if [ -z "${DISPLAY:-}" ]; then
    exec timeout 300 xvfb-run -a -s "-screen 0 1280x720x24" "$0" "$bin" "$work"
fi
. "$src/tests/xvfb/lib.sh"
trap stop_game EXIT

# Day 7 is the eighth button, the end of the second row.
open_day 7 3 1050 365 MovieNight
sleep 2
shot 01_start
click 640 370  # the opening alert's OK

talk() {  # talk: the action button, then the two-line talk clicked through
    sleep 0.4
    click 1130 550
    sleep 1.2
    for _ in 1 2 3; do click 1040 640; sleep 0.8; done
    sleep 0.4
}
# Up to the pan: the action starts the popcorn and the tap button shakes it.
hold w 0.5
sleep 0.4
click 1130 550
sleep 1
for _ in 1 2 3 4 5 6; do click 1130 550; sleep 0.35; done
wait_for "Make popcorn" 15 || fail "the popcorn was not made"
shot 02_popcorn_done

hold w 0.6
talk
shot 03_true_false
# Each statement: True first; a wrong one shows its cross for 2 seconds, then False.
retry_wait=1.6
for _ in 1 2 3 4 5; do pick_until_right 4.0 440 580 840 580 || fail "true or false"; done
retry_wait=0.4
wait_for "Play true or false" 10 || fail "the true or false task did not tick"

hold w 0.6
talk
shot 04_things
wrong_before=$(count Wrong)
# The boy's riddles, in order: the clock, the shoe, the umbrella, the key, the book, the ball.
things=(370 550 910 730 1090 190)
for x in "${things[@]}"; do
    click "$x" 480
    sleep 0.5
    [ "$x" -eq 550 ] && shot 05_things_bubble
    sleep 1.9
done
check_no_wrong() { [ "$(count Wrong)" -eq "$1" ]; }
wait_for "GameComplete" 10 || fail "the film was not picked"
check_no_wrong "$wrong_before" || fail "a riddle's answer was taken as wrong"
sleep 3
shot 06_evening
click 1130 150  # skip the rest of the evening
wait_for "Evening cutscene ended" 15 || fail "the evening did not end"
sleep 2
click 162 304  # the task panel's finish button
wait_for "MovieNight Activity Completed" 15 || fail "the day did not end"
sleep 2
shot 07_complete
echo "day 7 played: $work"
