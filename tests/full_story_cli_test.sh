#!/usr/bin/env bash
# The whole story in one game process, from an empty data folder: the splash, the menu's Play, level
# selection and every day in order to the ending, each day's script chained after the one before (it waits for its
# day to start). The log holds each day's start and completion in order, nobody falls out of the world
# and no tap misses; the save then has every level unlocked and the coins the days paid (the first day
# with its double reward) less the hats bought.
set -u
bin="$1"
src="$2"
. "$src/tests/lib/checks.sh"
scratch full-story
scenarios="$src/tests/scenarios/fullstory"
seed=3

# The day list: one script per day, named after the day's level file (content/levels/*/NN-Name.json).
days=("$scenarios"/[0-9][0-9]-*.json)
names=()
earned=0
doubled=0
for script in "${days[@]}"; do
    read -r name cash < <(python3 "$src/tests/lib/economy.py" "$src" day "$(basename "$script" .json)")
    names+=("$name")
    earned=$((earned + cash))
    # The double-reward button adds twice the day's reward on top of it.
    if grep -qF '"HUD/MissionComplete/DoubleReward"' "$script"; then
        earned=$((earned + 2 * cash))
        doubled=$((doubled + 1))
    fi
done
echo "playing ${#days[@]} days: ${names[*]}"

"$bin" --headless --content "$src/content" --data-dir "$work/data" --seed "$seed" \
    --input "${days[@]}" "$scenarios/end.json" > "$work/run.log" 2>&1
check "the run exits 0" test $? -eq 0
expected=()
for name in "${names[@]}"; do expected+=("$name Activity Start" "$name Activity Completed"); done
# Up to the ending each of these happens once; from the ending the player goes back to level selection.
sed "/^Scene 'Ending' loaded$/q" "$work/run.log" > "$work/story.log"
logs_in_order --once "$work/story.log" "Scene 'Splash' loaded" "MainMenu" "Screen view: Level Selection" "${expected[@]}" \
    "The story is finished" "Scene 'Ending' loaded"
check "from the ending a tap goes back to level selection" \
    test "$(sed -n "/Scene 'Ending' loaded/,\$p" "$work/run.log" | grep -cxF "Screen view: Level Selection")" -eq 1
check "every day's script found its day starting" test "$(grep -c "was not logged within" "$work/run.log")" -eq 0
check "a rewarded advert was asked for on each of the $doubled days with the double reward" \
    test "$(grep -cxF "Ads: show rewarded video" "$work/run.log")" -eq "$doubled"
check "nothing fell out of the world" test "$(grep -c "KillPlane" "$work/run.log")" -eq 0
check "no tap missed its button" test "$(grep -c "cannot tap" "$work/run.log")" -eq 0

# What the hats bought cost, from the preferences store and the counter's prices.
spent=$(python3 - "$work/data" "$src" <<'PY'
import glob, sqlite3, sys
sys.path.insert(0, sys.argv[2] + "/tests/lib")
from economy import hat_prices
prices = hat_prices(sys.argv[2])
owned = set()
for p in glob.glob(sys.argv[1] + "/*"):
    if p.endswith("Kinhold.Data") or p.endswith("-journal") or p.endswith(".jsonl"):
        continue
    try:
        con = sqlite3.connect(p)
        for table, in con.execute("select name from sqlite_master where type='table'"):
            for row in con.execute(f"select * from {table}"):
                if str(row[0]).startswith("UnlockHat") and row[2] == 1:
                    owned.add(int(row[0][len("UnlockHat"):]))
    except sqlite3.DatabaseError:
        pass
print(sum(prices[i] for i in owned))
PY
)
coins=$((earned - spent))
echo "coins: the days paid $earned ($doubled with the double reward), the hats cost $spent: $coins expected"
show_save
# After the last day its next-level button has chosen the day after it, up to the last one (10).
python3 - "$work/save.json" "$coins" "${#days[@]}" <<'PY'
import json, sys
d = json.load(open(sys.argv[1]))
coins, days = int(sys.argv[2]), int(sys.argv[3])
assert d["m_PlayerData"]["PlayerCoins"] == coins, (coins, d["m_PlayerData"])
assert all(level["Unlock"] for level in d["m_LevelsData"]), d["m_LevelsData"]
assert d["Activity"] == min(days, len(d["m_LevelsData"]) - 1), d["Activity"]
PY
check "the save holds every level unlocked, the last day chosen and the coins ($coins)" test $? -eq 0
check "the story bought at least one hat" test "$spent" -gt 0
check "the ending shows the coins the story left ($coins)" grep -qE "^Ending: $coins coins, [1-8] of 8 hats$" "$work/run.log"

finish full-story
