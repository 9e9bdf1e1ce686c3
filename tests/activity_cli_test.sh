#!/usr/bin/env bash
# The two-task activity played by the kinhold program with its input script; save show has the coins.
set -u
bin="$1"
src="$2"
. "$src/tests/lib/checks.sh"
scratch activity

"$bin" --headless --content "$src/content" --data-dir "$work/data" --scene ActivityTest \
    --input "$src/tests/scenarios/activity/two_tasks.json" > "$work/run.log" 2>&1
check "the run exits 0" test $? -eq 0
for line in "WashTheCar Activity Start" "Soap the car" "Rinse the car" "WashTheCar Activity Completed"; do
    check "logs '$line'" grep -qxF "$line" "$work/run.log"
done
show_save
python3 -c 'import json,sys; d=json.load(open(sys.argv[1])); sys.exit(0 if d["m_PlayerData"]["PlayerCoins"] == 100 else 1)' "$work/save.json"
check "the reward is saved" test $? -eq 0

finish activity
