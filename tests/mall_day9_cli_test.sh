#!/usr/bin/env bash
# Day 9 at the mall played headless from its start to mission complete on a save seeded with coins:
# the hat counter refuses to let him leave empty-handed, the straw hat is bought and chosen and stays
# on his head, mum waits at the counter, the suit goes on, the necklace shows, and the day ends on
# the panel. The save then holds the price taken and the reward; the store holds the hat.
set -u
bin="$1"
src="$2"
. "$src/tests/lib/checks.sh"
scratch mall-day9

# The coins days 0 to 8 pay, nothing bought before: the straw hat must be affordable with them.
seeded=$(python3 "$src/tests/lib/economy.py" "$src" reward 0 9)
save_at_day 9 "$seeded" "the mall day"

"$bin" --headless --scene ShopingMall --content "$src/content" --data-dir "$work/data" \
    --input "$src/tests/scenarios/mall/day9_shopping.json" > "$work/run.log" 2>&1
check "the run exits 0" test $? -eq 0
check "mum's animator knows Stop" test "$(grep -c "no parameter" "$work/run.log")" -eq 0
expected=("MallShopping Activity Start" "mark at the hat counter" "3Item No" "Owned" "Buy a hat" "mark at the clothes shop"
          "Try on outfits" "mark at the jeweller" "Secret necklace" "mark at the toy shop"
          "Treats for kids" "MallShopping Activity Completed")
logs_in_order "$work/run.log" "${expected[@]}"

python3 - "$work/run.log" <<'PY'
import re, sys
lines = [l.rstrip("\n") for l in open(sys.argv[1])]
probes = {}
for l in lines:
    m = re.match(r"probe (\S+) active=(\w+) position=\(([-\d.]+), ([-\d.]+), ([-\d.]+)\)", l)
    if m:
        probes.setdefault(m.group(1), []).append((m.group(2) == "true", tuple(float(v) for v in m.groups()[2:])))
hat = probes["Father/Model/Hips/Spine/Head/Hats/Hat3"]
assert hat[0][0] and hat[1][0], ("the straw hat tried on, then worn away", hat)
_, (x, _, z) = probes["Mom"][0]
assert abs(x + 9.4) < 0.3 and abs(z - 8.9) < 0.3, ("mum waits at the counter", x, z)
assert probes["HUD/Alert"][0][0], "leaving before buying shows the alert"
panel = probes["ShopUI/CustomizationPanel"]
assert panel[0][0] and not panel[1][0], ("the counter stays open when refused, and closes after the purchase", panel)
assert probes["HUD/TaskPanel/TaskPanelButton/FinishLook"][0][0], "the finish button"
assert probes["HUD/MissionComplete"][0][0], "the mission complete panel"
PY
check "the hat stays on, mum waits at the counter, the day ends on the panel" test $? -eq 0

show_save
PYTHONPATH="$src/tests/lib" python3 - "$work/save.json" "$src" "$seeded" <<'PY'
import json, sys
from economy import day, hat_prices
d = json.load(open(sys.argv[1]))
straw, (_, cash) = hat_prices(sys.argv[2])[3], day(sys.argv[2], "09-MallShopping")
coins = int(sys.argv[3]) - straw + cash
assert d["m_PlayerData"]["PlayerCoins"] == coins, ("the seed, less the straw hat, and the day's reward", coins, d["m_PlayerData"])
assert d["m_LevelsData"][10]["Unlock"] is True, d["m_LevelsData"][10]
PY
check "the save holds the price taken and the reward" test $? -eq 0

python3 - "$work/data" <<'PY'
import glob, sqlite3, sys
dbs = [p for p in glob.glob(sys.argv[1] + "/*") if not p.endswith("Kinhold.Data") and not p.endswith("-journal")]
found = {}
for p in dbs:
    try:
        con = sqlite3.connect(p)
        for table, in con.execute("select name from sqlite_master where type='table'"):
            for row in con.execute(f"select * from {table}"):
                found[row[0]] = row[2]
    except sqlite3.DatabaseError:
        pass
assert found.get("UnlockHat3") == 1, found
assert found.get("CurrentHat") == 3, found
assert found.get("HatPurchased") == 1, found
PY
check "the store holds the straw hat, owned and chosen" test $? -eq 0

finish mall-day9
