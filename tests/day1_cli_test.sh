#!/usr/bin/env bash
# Day 1, off to school, from level selection to its reward: the father picks up both school bags and
# carries them by their handles, brushes teeth with the kids at the sink by taps, does the other
# tasks, opens the gate, seats the family in the car and drives out of the gate with the stick; the
# save holds the reward and the next day unlocked.
set -u
bin="$1"
src="$2"
. "$src/tests/lib/checks.sh"
scratch day1

"$bin" --headless --mobile --scene LevelSelection --content "$src/content" --data-dir "$work/data" \
    --input "$src/tests/scenarios/day1/off_to_school.json" > "$work/run.log" 2>&1
check "the run exits 0" test $? -eq 0
expected=("OffToSchool Activity Start" "Pack the bags" "Brush teeth" "Feed the dog"
          "Open the gate" "Into the car" "Drive to school" "OffToSchool Activity Completed")
logs_in_order "$work/run.log" "${expected[@]}"
check "nothing fell out of the world" test "$(grep -c "KillPlane" "$work/run.log")" -eq 0
check "the brushing is a tap chore: its bar shows while he taps" has_line "$work/run.log" \
    "probe HUD/ProgressSlider active=true position=(0.000, 0.000, 0.000)"
check "he brushes on the spot at the sink" has_line "$work/run.log" \
    "probe Father active=true position=(1.500, 0.000, 13.050)"
check "no tap missed its button" test "$(grep -c "cannot tap" "$work/run.log")" -eq 0

python3 - "$work/run.log" <<'PY'
import re, sys
probes = {}
for l in open(sys.argv[1]):
    m = re.match(r"probe (\S+) active=(\w+) position=\(([-\d.]+), ([-\d.]+), ([-\d.]+)\)", l)
    if m:
        probes.setdefault(m.group(1), []).append((m.group(2) == "true", tuple(float(v) for v in m.groups()[2:])))
def flat(a, b):
    return ((a[0] - b[0]) ** 2 + (a[2] - b[2]) ** 2) ** 0.5
father = [p for _, p in probes["Father"]]
(bag_on, bag), = probes["Activities/OffToSchool/BoysBag"]
# Carried from the kids' room to the bathroom corner: beside him, at hand height, not left on the floor.
assert bag_on and 0.4 < bag[1] < 0.9, ("the bag hangs at his side", bag)
assert flat(bag, father[1]) < 0.6 and bag[0] > 1.0, ("the bag came with him", bag, father[1])
(gate_on, _), = probes["DriveGate/GateOpen"]
assert gate_on, "the gate stands open"
car = probes["Car"]
assert all(on for on, _ in car), "the car is out once everyone is in"
for seat in ("Car/Boy", "Car/Girl", "Car/Mother", "Car/Bags"):
    (on, at), = probes[seat]
    assert on and flat(at, car[0][1]) < 1.5 and at[1] > 0.2, (seat, "is in the car", at, car[0][1])
(mom_on, _), = probes["Mom"]
assert not mom_on, "the walking mum has gone: she is in the car"
assert car[1][1][2] < -3.3, ("the car drove out of the gate", car[1][1])
(panel_on, _), = probes["HUD/MissionComplete"]
assert panel_on, "mission complete"
PY
check "the bags ride with him, the family sits in the car and it leaves the drive" test $? -eq 0

show_save
python3 - "$work/save.json" <<'PY'
import json, sys
d = json.load(open(sys.argv[1]))
assert d["m_PlayerData"]["PlayerCoins"] == 150, d["m_PlayerData"]
assert d["UnlockActivity"] == 2, d["UnlockActivity"]
assert d["m_LevelsData"][2]["Unlock"] is True, d["m_LevelsData"][2]
assert d["m_LevelsData"][3]["Unlock"] is False, "only the next day opens"
PY
check "the save holds the day's reward and the next day unlocked" test $? -eq 0

finish day1
