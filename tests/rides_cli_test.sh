#!/usr/bin/env bash
# The swing's swipe tricks played by the kinhold program on the RideTest yard: swipes before the
# countdown, in it, in a pause and too short do nothing; each answered swipe (and the arrow key) gives
# one right or wrong line; the ride ends on time, puts the father off the swing and ticks its task.
set -u
bin="$1"
src="$2"
. "$src/tests/lib/checks.sh"
scratch rides

cp -r "$src/content" "$work/content"
cp "$src/tests/scenarios/rides/RideTest.json" "$work/content/scenes/RideTest.json"
"$bin" --headless --content "$work/content" --data-dir "$work/data" --scene RideTest \
    --input "$src/tests/scenarios/rides/tricks.json" > "$work/run.log" 2>&1
check "the run exits 0" test $? -eq 0
check "the ride's intro shows at the swing" has_line "$work/run.log" \
    "probe HUD/RideHUD/RidePanel/Intro active=true position=(0.000, 0.000, 0.000)"

# Outcome lines, in order, with the marks around them.
grep -nxE "mark tricks|Right- Swipe|Left Swipe|Up Swipe|Down Swipe|Wron SWipe ha|Ride the swing" "$work/run.log" \
    > "$work/outcomes.txt"
first=$(head -n1 "$work/outcomes.txt" | cut -d: -f2-)
check "nothing is answered before the tricks start (got '$first')" test "$first" = "mark tricks"
answers=$(grep -cvxE "[0-9]+:(mark tricks|Ride the swing)" "$work/outcomes.txt")
check "four answered swipes and the arrow key give five answers (got $answers)" test "$answers" -eq 5
last=$(tail -n1 "$work/outcomes.txt" | cut -d: -f2-)
check "the ride ends after the answers and completes its task (last '$last')" test "$last" = "Ride the swing"
check "the timer is still up at 18.5 s" has_line "$work/run.log" \
    "probe HUD/RideHUD/RidePanel/TimerFrame/Timer active=true position=(0.000, 0.000, 0.000)"
check "the ride's panel is gone after the end" has_line "$work/run.log" \
    "probe HUD/RideHUD/RidePanel active=false position=(0.000, 0.000, 0.000)"
check "the father stands at the swing's after-ride spot" has_line "$work/run.log" \
    "probe Father active=true position=(0.000, 0.000, 5.400)"

finish rides
