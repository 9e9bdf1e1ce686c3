#!/usr/bin/env bash
# The office days as a phone plays them: the first day at work from the level-selection screen (its
# arrival skipped, every task walked to, the chores and the desk stretch tapped through, both talks
# with the boss clicked through) on to the big meeting; the big meeting from its start to its reward,
# the push-ups tapped in time and the meeting cutscene watched; and the big meeting's workout failed
# by standing still, the day restarted and then won. The save holds the progress.
set -u
bin="$1"
src="$2"
. "$src/tests/lib/checks.sh"
scratch office
scenarios="$src/tests/scenarios/office"

in_order() {  # in_order LOG LINE...: each LINE is a whole line of LOG, once, after the line before it
    local log="$1" last=0 line n count; shift
    for line in "$@"; do
        count=$(grep -cxF "$line" "$log")
        n=$(grep -nxF "$line" "$log" | head -n 1 | cut -d: -f1)
        [ "$count" -eq 1 ] || { echo "  '$line' is logged $count times"; return 1; }
        [ "$n" -gt "$last" ] || { echo "  '$line' comes before the line meant to precede it"; return 1; }
        last=$n
    done
}
save() {  # save DATA PYTHON: runs PYTHON on the saved record `d`
    "$bin" save show --data-dir "$1" > "$work/save.json" && python3 - "$work/save.json" "$2" <<'PY'
import json, sys
d = json.load(open(sys.argv[1]))
exec(sys.argv[2])
PY
}

"$bin" --headless --content "$src/content" --data-dir "$work/day3" --scene LevelSelection \
    --input "$scenarios/first_day_at_work.json" > "$work/day3.log" 2>&1
check "day 3: the run exits 0" test $? -eq 0
check "day 3: plays from its arrival to its reward, then the big meeting starts" in_order "$work/day3.log" \
    "FirstDayAtWork Activity Start" "Arrival cutscene ended" \
    "Meet the boss" "Type the report" "Desk stretches" "Make coffee" "Coffee for boss" \
    "FirstDayAtWork Activity Completed" "BigMeeting Activity Start"
check "day 3: the father is put at his desk to type" has_line "$work/day3.log" \
    "probe Father active=true position=(-7.150, 0.000, 8.450)"
check "day 3: the stretch counts down, runs its clock and is won on the stretching spot" in_order "$work/day3.log" \
    "probe HUD/CountDown active=true position=(0.000, 0.000, 0.000)" "Count0" \
    "probe HUD/Timer active=true position=(0.000, 0.000, 0.000)" \
    "FalseTimeout Win" "Desk stretches" "probe Father active=true position=(-10.200, 0.000, 9.100)"
check "day 3: the coffee's progress bar shows while he taps" has_line "$work/day3.log" \
    "probe HUD/ProgressSlider active=true position=(0.000, 0.000, 0.000)"
check "day 3: the mission-complete panel shows" has_line "$work/day3.log" \
    "probe HUD/MissionComplete active=true position=(0.000, 0.000, 0.000)"
check "day 3: no tap missed its button" test "$(grep -c "cannot tap" "$work/day3.log")" -eq 0
check "day 3: the save holds the reward and the big meeting unlocked and chosen" save "$work/day3" '
assert d["m_PlayerData"]["PlayerCoins"] == 200, d["m_PlayerData"]
assert d["UnlockActivity"] == 4 and d["m_LevelsData"][4]["Unlock"] is True, d["UnlockActivity"]
assert d["m_LevelsData"][5]["Unlock"] is False
assert d["Activity"] == 4, d["Activity"]'

cp -r "$work/day3" "$work/day4"
cp -r "$work/day3" "$work/fail"

"$bin" --headless --content "$src/content" --data-dir "$work/day4" --scene Office \
    --input "$scenarios/big_meeting.json" > "$work/day4.log" 2>&1
check "day 4: the run exits 0" test $? -eq 0
check "day 4: plays from its start to its reward" in_order "$work/day4.log" \
    "BigMeeting Activity Start" "Gym workout" "Copy handouts" "Set up screen" \
    "Meeting cutscene ended" "Start meeting" "BigMeeting Activity Completed"
check "day 4: the workout in time does not fail the day" test "$(grep -c "Gym workout failed" "$work/day4.log")" -eq 0
check "day 4: the push-ups on the mat are won, then he stands off it and the clock is hidden" in_order "$work/day4.log" \
    "probe Father active=true position=(-9.600, 0.000, 21.000)" "Count0" \
    "probe HUD/Timer active=true position=(0.000, 0.000, 0.000)" "FalseTimeout Win" "Gym workout" \
    "probe Father active=true position=(-2.200, 0.000, 22.300)" \
    "probe HUD/Timer active=false position=(0.000, 0.000, 0.000)" \
    "probe HUD/RepCountAnim active=false position=(0.000, 0.000, 0.000)"
check "day 4: the copier's progress bar shows while he taps" has_line "$work/day4.log" \
    "probe HUD/ProgressSlider active=true position=(0.000, 0.000, 0.000)"
check "day 4: the slide is on the screen" has_line "$work/day4.log" \
    "probe Activities/BigMeeting/Slide active=true position=(7.500, 1.750, 26.860)"
check "day 4: the boss speaks after the cutscene" has_line "$work/day4.log" \
    "probe HUD/DialogueBox active=true position=(0.000, 0.000, 0.000)"
check "day 4: no tap missed its button" test "$(grep -c "cannot tap" "$work/day4.log")" -eq 0
check "day 4: the save adds the reward and unlocks the next day" save "$work/day4" '
assert d["m_PlayerData"]["PlayerCoins"] == 450, d["m_PlayerData"]
assert d["UnlockActivity"] == 5 and d["m_LevelsData"][5]["Unlock"] is True, d["UnlockActivity"]'

"$bin" --headless --content "$src/content" --data-dir "$work/fail" --scene Office \
    --input "$scenarios/big_meeting_workout_fails.json" > "$work/fail.log" 2>&1
check "failed workout: the run exits 0" test $? -eq 0
check "failed workout: the day fails once, when the clock runs out" in_order "$work/fail.log" \
    "mark the father stands still: the clock runs out" "TrueTimeout Failed" "Gym workout failed" \
    "mark the day again, won this time"
starts=$(grep -cxF "BigMeeting Activity Start" "$work/fail.log")
last_start=$(grep -nxF "BigMeeting Activity Start" "$work/fail.log" | tail -n 1 | cut -d: -f1)
failed_at=$(grep -nxF "Gym workout failed" "$work/fail.log" | head -n 1 | cut -d: -f1)
check "failed workout: the day starts again after it failed" test "$starts" -eq 2 -a "$last_start" -gt "${failed_at:-999999}"
python3 - "$work/fail.log" <<'PY'
import sys
lines = [l.strip() for l in open(sys.argv[1])]
lines = lines[:lines.index("mark the day again, won this time")]
probes = [l for l in lines if l.startswith("probe ")]
zero = "position=(0.000, 0.000, 0.000)"
_, mat, timer_running, failed, timer_after, failed_after, restarted = probes
assert mat == "probe Father active=true position=(-9.600, 0.000, 21.000)", ("put on the mat", mat)
assert timer_running == f"probe HUD/Timer active=true {zero}", ("the clock shows while it runs", timer_running)
assert failed == f"probe HUD/MissionFailed active=true {zero}", ("the mission-failed panel", failed)
assert timer_after == f"probe HUD/Timer active=false {zero}", ("the clock is gone once it ran out", timer_after)
assert failed_after == f"probe HUD/MissionFailed active=false {zero}", ("the restarted day has no panel", failed_after)
assert restarted == "probe Father active=true position=(0.000, 0.000, 2.400)", ("back at the doors", restarted)
PY
check "failed workout: the panel shows, and the restart puts the father back at the doors" test $? -eq 0
# The zone still completes a second after its time-out (an exercise zone always does); what matters
# is that the failed day is not completed and pays nothing, and the replay is won in full.
check "failed workout: the day completes once, only in the replay after the restart" test \
    "$(grep -cxF "BigMeeting Activity Completed" "$work/fail.log")" -eq 1 -a \
    "$(grep -nxF "BigMeeting Activity Completed" "$work/fail.log" | cut -d: -f1)" -gt "$last_start"
check "failed workout: the replay wins the push-ups and every later task" in_order "$work/fail.log" \
    "mark the day again, won this time" "FalseTimeout Win" "Copy handouts" "Set up screen" \
    "Start meeting" "BigMeeting Activity Completed"
check "failed workout: no tap missed its button" test "$(grep -c "cannot tap" "$work/fail.log")" -eq 0
check "failed workout: the reward is paid once, for the won replay, and the next day unlocked" save "$work/fail" '
assert d["m_PlayerData"]["PlayerCoins"] == 450, d["m_PlayerData"]
assert d["UnlockActivity"] == 5 and d["m_LevelsData"][5]["Unlock"] is True, d["UnlockActivity"]'

finish office
