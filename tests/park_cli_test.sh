#!/usr/bin/env bash
# The park day played headless from its start to mission complete: the family driven to the park gate
# with the stick, the car left at the bay, the family following the father in on foot; the swing's
# swipe tricks, jumping jacks tapped through in the workout corner, a cone from the kiosk and the photo
# by the pond; the save then holds the reward and the next day unlocked.
set -u
bin="$1"
src="$2"
. "$src/tests/lib/checks.sh"
scratch park

# Days up to 7 played; the park day chosen on level selection.
save_at_day 8 1150 "the park day"

"$bin" --headless --scene City --content "$src/content" --data-dir "$work/data" \
    --input "$src/tests/scenarios/park/day8_park.json" > "$work/run.log" 2>&1
check "the run exits 0" test $? -eq 0
check "the baked City mesh is used" test "$(grep -c "out of date" "$work/run.log")" -eq 0
check "the ribbon always found the player, seated or on foot" test "$(grep -c "No Player TAG Found" "$work/run.log")" -eq 0
# Each line once, in this order.
expected=("ParkRides Activity Start" "mark at the park gate" "Park the car" "mark tricks" "Ride the swing"
          "Count0" "mark jumping jacks" "FalseTimeout Win" "Jumping jacks" "Ice creams"
          "Family photo" "ParkRides Activity Completed")
logs_in_order --once "$work/run.log" "${expected[@]}"
# The four swipes in the tricks each get one answer, right or wrong, between the mark and the ride's end.
answers=$(sed -n '/^mark tricks$/,/^Ride the swing$/p' "$work/run.log" | grep -cxE "Right- Swipe|Left Swipe|Up Swipe|Down Swipe|Wron SWipe ha")
check "four swipes, four answers (got $answers)" test "$answers" -eq 4
check "no tap missed its button" test "$(grep -c "cannot tap" "$work/run.log")" -eq 0

PYTHONPATH="$src/tests/lib" python3 - "$work/run.log" <<'PY'
import re, sys
from probes import pos, read_probes
lines, probes = read_probes(sys.argv[1])
def near(p, x, z, r):
    return abs(p[0] - x) <= r and abs(p[2] - z) <= r
car, father = probes["Car"], probes["Father"]
assert car[0][0] and near(car[0][1], 16, 7.5, 0.1), ("the car starts east of the crossing", car[0])
assert father[0][0] is False, "the father starts in the driving seat"
assert car[1][0] and abs(car[1][1][0] - 40) <= 4 and abs(car[1][1][2] - 7.5) <= 2.5, ("stopped in the gate's zone", car[1])
assert probes["Activities/ParkRides/WaitingCar"][0][0], "the still copy stands at the bay"
mom0 = probes["Activities/ParkRides/ParkMom"][0]
assert mom0[0] and near(mom0[1], 39, 4.2, 1.5), ("mum out on the pavement by the car", mom0)
# Where he stood when each button was pressed: inside that zone's box (half sizes).
zones = [("the ride", 34, -12.4, 1.5, 1.0), ("the workout", 60, -25, 1.5, 1.5),
         ("the kiosk", 43, -9, 1.25, 1.25), ("the photo", 50, -6, 1.25, 1.25)]
stands = [father[1], father[3], father[5], father[7]]
for (name, x, z, hx, hz), (active, p) in zip(zones, stands):
    assert active and abs(p[0] - x) <= hx and abs(p[2] - z) <= hz, (name, p)
assert near(father[2][1], 34, -14.4, 0.05), ("off the swing at its after-ride spot", father[2])
assert near(father[4][1], 58.5, -22.8, 0.05), ("put beside the bars after the workout", father[4])
# The family came in after him: in the park as he rides, watching from beside the swing, and in the
# park at the photo, behind him.
watch = {"ParkMom": (30.6, -14.6), "ParkBoy": (30.4, -13.2), "ParkGirl": (31.4, -12.4)}
for who, (x, z) in watch.items():
    seen = probes["Activities/ParkRides/" + who]
    for active, p in seen[-3:]:
        assert active and 5 <= p[0] <= 75 and -35 <= p[2] <= 0, (who, "in the park, past the gate", p)
    assert near(seen[-2][1], x, z, 3), (who, "watching the ride (they stop 2 m short)", seen[-2])
    assert ((seen[-1][1][0] - 50) ** 2 + (seen[-1][1][2] + 6) ** 2) ** 0.5 < 11, (who, "on the way to the photo by the pond", seen[-1])
cone, hand = probes["Activities/ParkRides/Cone"][0], father[6]
d = sum((a - b) ** 2 for a, b in zip(cone[1], hand[1])) ** 0.5
assert cone[0] and d < 1.5 and cone[1][1] > hand[1][1] + 0.5, ("the cone in his hand", cone, hand)
assert probes["HUD/RideHUD/RidePanel/Intro"][0][0], "the ride's intro at the swing"
assert probes["HUD/TaskPanel/TaskPanelButton/FinishLook"][0][0], "the finish button"
assert probes["HUD/MissionComplete"][0][0], "the mission complete panel"
PY
check "the car stops at the gate, the family follows, each task is done in its zone, the day ends on the panel" test $? -eq 0

show_save
check_day_saved 1450 9 "1150 and the day's 300"

finish park
