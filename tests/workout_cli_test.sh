#!/usr/bin/env bash
# A push-up workout on the small gym of tests/scenarios/workout, played headless twice: tapped
# through to the win (the task done, the father moved off the mat), and left alone until the time
# runs out (the failed-day panel, the tap buttons still up, the task completed all the same).
set -u
bin="$1"
src="$2"
. "$src/tests/lib/checks.sh"
scratch workout

cp -r "$src/content" "$work/content"
cp "$src/tests/scenarios/workout/WorkoutTest.json" "$work/content/scenes/"

play() {  # play NAME: runs tests/scenarios/workout/NAME.json into $work/NAME.log
    "$bin" --headless --scene WorkoutTest --content "$work/content" --data-dir "$work/data-$1" \
        --input "$src/tests/scenarios/workout/$1.json" > "$work/$1.log" 2>&1
}

play win
check "the won run exits 0" test $? -eq 0
check "counting starts from 0" has_line "$work/win.log" "Count0"
check "the animation is held between taps" grep -qxF "Performing..." "$work/win.log"
check "the workout is won" has_line "$work/win.log" "FalseTimeout Win"
check "the task is done after the win" \
    awk '$0 == "FalseTimeout Win" { won = 1 } won && $0 == "Do five push-ups" { done = 1 } END { exit !done }' "$work/win.log"
check "the zone is gone" has_line "$work/win.log" "probe Level/Gym/PushUps active=false position=(0.000, 1.000, 4.000)"
check "the father stands at the after-exercise spot" \
    has_line "$work/win.log" "probe Father active=true position=(1.200, 0.000, 3.000)"
check "no failed day on a win" has_line "$work/win.log" "probe HUD/MissionFailed active=false position=(0.000, 0.000, 0.000)"
check "no time-out on a win" sh -c "! grep -qF 'Timeout Failed' '$work/win.log'"

play fail
check "the failed run exits 0" test $? -eq 0
check "the rep panel shows while counting" has_line "$work/fail.log" "probe HUD/ExerciseInfo active=true position=(0.000, 0.000, 0.000)"
check "the time runs out" has_line "$work/fail.log" "TrueTimeout Failed"
check "no win on a time-out" sh -c "! grep -qF 'Timeout Win' '$work/fail.log'"
check "the failed-day panel shows" has_line "$work/fail.log" "probe HUD/MissionFailed active=true position=(0.000, 0.000, 0.000)"
check "the tap buttons stay up on a failure" has_line "$work/fail.log" "probe HUD/TapButton1 active=true position=(0.000, 0.000, 0.000)"
check "the rep panel is hidden" has_line "$work/fail.log" "probe HUD/ExerciseInfo active=false position=(0.000, 0.000, 0.000)"
check "the task still completes" has_line "$work/fail.log" "Do five push-ups"

finish workout
