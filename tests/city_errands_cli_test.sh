#!/usr/bin/env bash
# The city errands day played headless from its start to mission complete, driving with the stick:
# each stop is reached at the wheel and done from the car zone, the children walk in to school, the
# loaf is carried from the bakery's counter to the car; the save then holds the reward and the next
# day unlocked.
set -u
bin="$1"
src="$2"
. "$src/tests/lib/checks.sh"
scratch city-errands

# Days 0 and 1 already played (100 and 150 coins); the errands day chosen on level selection.
mkdir -p "$work/data"
python3 "$src/tests/lib/save_edit.py" "$src/tests/fuzz/corpus/save_file/default.sav" "$work/data/Kinhold.Data" \
    Activity=2 UnlockActivity=2 m_PlayerData.PlayerCoins=250 m_LevelsData.1.Unlock=true m_LevelsData.2.Unlock=true
check "the save is set at the errands day" test $? -eq 0

"$bin" --headless --scene City --content "$src/content" --data-dir "$work/data" \
    --input "$src/tests/scenarios/city/day2_errands.json" > "$work/run.log" 2>&1
check "the run exits 0" test $? -eq 0
check "the ribbon always found the player, seated or on foot" test "$(grep -c "No Player TAG Found" "$work/run.log")" -eq 0
# Each line once, in this order.
expected=("CityErrands Activity Start" "mark at the post box" "Post the letter" "mark at the school" "School drop-off"
          "mark at the bakery" "To the bakery" "Buy bread" "Bread to the car" "mark at the pump"
          "Fill up the tank" "CityErrands Activity Completed")
logs_in_order --once "$work/run.log" "${expected[@]}"

PYTHONPATH="$src/tests/lib" python3 - "$work/run.log" <<'PY'
import re, sys
from probes import pos, read_probes
lines, probes = read_probes(sys.argv[1])
car = probes["Car"]
seated, start = car[0]
assert seated and abs(start[0] + 68) < 0.1 and abs(start[2] - 7.5) < 0.1, ("the car starts at the kerb", start)
assert probes["Father"][0][0] is False, "the father starts in the driving seat, not on foot"
# Where the car stood when each stop's button was pressed: inside that stop's zone.
zones = {"at the post box": (-58, 7.5, 4, 2.5), "at the school": (-40, 7.5, 4, 2.5),
         "at the bakery": (-15, 7.5, 4, 2.5), "at the pump": (17, 18.2, 5, 3)}
for i, l in enumerate(lines):
    if l.startswith("mark "):
        name = l[5:]
        after = next(x for x in lines[i + 1:] if x.startswith("probe Car "))
        active, (x, _, z) = pos(after)
        cx, cz, hx, hz = zones[name]
        assert active and abs(x - cx) <= hx + 2 and abs(z - cz) <= hz + 1, (name, x, z)
# The children get out on the pavement, and are at the school's door by the time the bread is in.
boy = probes["Activities/CityErrands/SchoolBoy"]
assert boy[0][0] and boy[0][1][2] > 2, ("out of the car by the kerb", boy[0])
for kid in ("Activities/CityErrands/SchoolBoy", "Activities/CityErrands/SchoolGirl"):
    _, (x, _, z) = probes[kid][-1]
    assert abs(x + 40) < 3 and z < -15, (kid, "walked in through the gate", x, z)
# On foot the car stays where it was left: the still copy at the bay while the real one is hidden.
assert probes["Car"][4][0] is False, probes["Car"][4]
assert probes["Activities/CityErrands/WaitingCar"][0][0], "the waiting car is shown"
# The loaf in his hand on the way back, then gone into the car.
loaf, father = probes["Activities/CityErrands/Loaf"][0], probes["Father"][2]
d = sum((a - b) ** 2 for a, b in zip(loaf[1], father[1])) ** 0.5
assert loaf[0] and d < 1.5 and loaf[1][1] > father[1][1] + 0.5, ("carried", loaf, father)
assert probes["Activities/CityErrands/Loaf"][1][0] is False, "put away in the car"
assert probes["HUD/TaskPanel/TaskPanelButton/FinishLook"][0][0], "the finish button"
assert probes["HUD/MissionComplete"][0][0], "the mission complete panel"
PY
check "the car stops in each zone, the kids walk in, the loaf is carried, the day ends on the panel" test $? -eq 0

show_save
check_day_saved 450 3 "250 and the day's 200"

finish city-errands
