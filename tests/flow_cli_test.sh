#!/usr/bin/env bash
# The game from its first frame: splash, menu, level selection, level 0 (its opening cutscene skipped,
# the talk with mum clicked through) played to its reward, and
# on to level 1, by the kinhold program with an input script; the save holds the progress.
set -u
bin="$1"
src="$2"
. "$src/tests/lib/checks.sh"
scratch flow

"$bin" --headless --content "$src/content" --data-dir "$work/data" \
    --input "$src/tests/scenarios/flow/splash_to_level1.json" > "$work/run.log" 2>&1
check "the run exits 0" test $? -eq 0
# Each line once, in this order.
expected=("Scene 'Splash' loaded" "Default" "MainMenu" "Screen view: Level Selection" "Scene 'Home' loaded"
          "Scene 'HomeContent' loaded (added)" "MorningAtHome Activity Start" "Opening cutscene ended" "Make breakfast"
          "Wake the kids" "Water the plants" "Wash the car" "MorningAtHome Activity Completed" "OffToSchool Activity Start")
logs_in_order "$work/run.log" "${expected[@]}"
# Skipped, the cutscene still ends once; the talk with mum ends once, completing breakfast once.
check "the cutscene's end list ran once" test "$(grep -cxF "Opening cutscene ended" "$work/run.log")" -eq 1
check "breakfast completed once" test "$(grep -cxF "Make breakfast" "$work/run.log")" -eq 1
show_save
python3 - "$work/save.json" <<'PY'
import json, sys
d = json.load(open(sys.argv[1]))
assert d["Activity"] == 1, d["Activity"]
assert d["UnlockActivity"] == 1, d["UnlockActivity"]
assert d["m_LevelsData"][1]["Unlock"] is True
assert d["m_PlayerData"]["PlayerCoins"] == 100, d["m_PlayerData"]
PY
check "the save holds level 1 chosen and unlocked, and the reward" test $? -eq 0

python3 - "$work/data/analytics.jsonl" <<'PY'
import json, sys
views = [json.loads(line)["name"] for line in open(sys.argv[1])]
assert views[:2] == ["MainMenu", "Level Selection"], views
PY
check "the analytics file records the menu and level selection views" test $? -eq 0

finish flow
