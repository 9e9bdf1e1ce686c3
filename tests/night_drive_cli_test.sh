#!/usr/bin/env bash
# Day 10, the night drive, played headless from its start to mission complete and on to the ending, on a
# save where every day is open and the mall day's hat is owned: the family picked up at the park gate,
# the tank filled, the family driven home and out at the kerb, the necklace given in the cutscene and mum's
# talk. The last day unlocks nothing past the table, pays its reward, marks the story finished, and its
# panel leads to the ending, whose back key goes to the menu. A second run finds the mark on level
# selection and watches the ending again from there.
set -u
bin="$1"
src="$2"
. "$src/tests/lib/checks.sh"
scratch night

# Days 0 to 9 played, day 10 chosen on level selection.
mkdir -p "$work/data"
unlocked=()
for day in $(seq 0 10); do unlocked+=("m_LevelsData.$day.Unlock=true"); done
python3 "$src/tests/lib/save_edit.py" "$src/tests/fuzz/corpus/save_file/default.sav" "$work/data/Kinhold.Data" \
    Activity=10 UnlockActivity=10 m_PlayerData.PlayerCoins=1150 "${unlocked[@]}"
check "the save is set at the night drive" test $? -eq 0
# What the mall day leaves in the preferences: the straw hat bought and worn.
python3 - "$work/data/prefs.sqlite" <<'PY'
import sqlite3, sys
con = sqlite3.connect(sys.argv[1])
con.execute("CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY NOT NULL,"
            " kind INTEGER NOT NULL CHECK (kind IN (0, 1)), value NOT NULL)")
con.executemany("INSERT OR REPLACE INTO prefs (key, kind, value) VALUES (?, 0, ?)",
                [("UnlockHat3", 1), ("CurrentHat", 3), ("HatPurchased", 1)])
con.commit()
PY
check "the preferences hold the mall day's hat" test $? -eq 0

"$bin" --headless --scene City --content "$src/content" --data-dir "$work/data" \
    --input "$src/tests/scenarios/night/day10_night_drive.json" > "$work/run.log" 2>&1
check "the run exits 0" test $? -eq 0
check "the baked City mesh is used" test "$(grep -c "out of date" "$work/run.log")" -eq 0
check "the ribbon always found the player, seated or on foot" test "$(grep -c "No Player TAG Found" "$work/run.log")" -eq 0
check "no tap missed its button" test "$(grep -c "cannot tap" "$work/run.log")" -eq 0
expected=("NightDrive Activity Start" "mark at the park gate" "Family pick-up" "mark at the pump"
          "Fill the tank" "mark at home" "Drive home" "mark cutscene" "Necklace cutscene ended"
          "mark mum's talk" "Mum's necklace" "NightDrive Activity Completed"
          "NexActivityUnlock: level 10 is the last, nothing to unlock" "The story is finished"
          "Scene 'Ending' loaded" "Ending: 1450 coins, 1 of 8 hats" "mark ending" "Scene 'MainMenu' loaded")
logs_in_order --once "$work/run.log" "${expected[@]}"

PYTHONPATH="$src/tests/lib" python3 - "$work/run.log" <<'PY'
import sys
from probes import read_probes
lines, probes = read_probes(sys.argv[1])
def near(p, x, z, r):
    return abs(p[0] - x) <= r and abs(p[2] - z) <= r
car, father = probes["Car"], probes["Father"]
assert car[0][0] and near(car[0][1], 58, 11, 0.1), ("the car starts east of the park gate", car[0])
assert father[0][0] is False, "the father starts in the driving seat"
assert probes["Night"][0][0], "the night look is on"
mom = probes["Activities/NightDrive/WaitingMom"]
assert mom[0][0] and not mom[1][0], ("mum waits at the gate, then is in the car", mom)
# Each car stop inside its zone's box (half sizes).
for (name, x, z, hx, hz), (active, p) in zip([("the park gate", 40, 10.5, 4, 2.5), ("the pump", 17, 12, 5, 3),
                                              ("home", -35, 11, 4, 2.5)], car[1:4]):
    assert active and abs(p[0] - x) <= hx and abs(p[2] - z) <= hz, (name, p)
assert near(father[1][1], -35.2, 9.3, 0.3), ("out by the driver's door", father[1])
assert probes["Activities/NightDrive/ParkedAtHome"][0][0], "the still car at the kerb"
home_mom = probes["Activities/NightDrive/HomeMom"][0]
assert home_mom[0] and near(home_mom[1], -36, 17.2, 0.2), ("mum on the pavement in front of the house", home_mom)
gift = father[2][1]
assert abs(gift[0] + 36) <= 2 and abs(gift[2] - 15.5) <= 0.7 and gift[1] > 0.1, ("on the pavement in the gift's zone", gift)
assert near(father[3][1], -36, 16, 0.05), ("put in front of mum for the gift", father[3])
assert probes["HUD/SkipCutscene"][0][0], "the cutscene can be skipped"
assert probes["Activities/NightDrive/GiftCutscene/Span"][0][0], "the cutscene is playing"
assert probes["HUD/DialogueBox"][0][0], "mum's talk after the cutscene"
assert probes["HUD/TaskPanel/TaskPanelButton/FinishLook"][0][0], "the finish button"
assert probes["HUD/MissionComplete"][0][0], "the mission complete panel"
assert not probes["HUD/MissionComplete/NextLevel"][0][0], "no next day after the last"
assert probes["HUD/MissionComplete/Ending"][0][0], "the panel's way to the ending"
assert probes["EndingCanvas/Card/Coins"][0][0], "the ending screen"
assert probes["MenuCanvas"][0][0], "the back key on the ending leads to the menu"
PY
check "each stop in its zone, the gift on the pavement, the panel leads to the ending and back to the menu" test $? -eq 0

show_save
python3 - "$work/save.json" <<'PY'
import json, sys
d = json.load(open(sys.argv[1]))
assert d["m_PlayerData"]["PlayerCoins"] == 1450, ("1150 and the day's 300", d["m_PlayerData"])
assert d["Activity"] == 10, d["Activity"]
assert d["UnlockActivity"] == 10, ("nothing past the table", d["UnlockActivity"])
assert len(d["m_LevelsData"]) == 11 and all(l["Unlock"] for l in d["m_LevelsData"]), d["m_LevelsData"]
PY
check "the save holds the reward, stays on day 10 and unlocks nothing more" test $? -eq 0
python3 - "$work/data/prefs.sqlite" <<'PY'
import sqlite3, sys
row = sqlite3.connect(sys.argv[1]).execute("SELECT kind, value FROM prefs WHERE key = 'StoryFinished'").fetchone()
assert row == (0, 1), row
PY
check "the preferences remember the story was finished" test $? -eq 0

# A returning player: level selection shows the mark, and it plays the ending again.
cat > "$work/again.json" <<'JSON'
[
  {"kind": "probe", "at": 1.0, "path": "LevelCanvas/TheEnd", "note": "the story's mark"},
  {"kind": "probe", "at": 1.0, "path": "LevelCanvas/Levels/Level11"},
  {"kind": "tap", "at": 1.5, "path": "LevelCanvas/TheEnd"},
  {"kind": "log", "at": 4.0, "text": "ending"},
  {"kind": "tap", "at": 4.5, "path": "EndingCanvas/Card/PlayAnyDay"},
  {"kind": "probe", "at": 7.0, "path": "LevelCanvas/Levels/Level1", "note": "back on level selection"},
  {"kind": "quit", "at": 7.5}
]
JSON
"$bin" --headless --scene LevelSelection --content "$src/content" --data-dir "$work/data" \
    --input "$work/again.json" > "$work/again.log" 2>&1
check "the second run exits 0" test $? -eq 0
check "the badge is shown on level selection" grep -q "^probe LevelCanvas/TheEnd active=true" "$work/again.log"
logs_in_order --once "$work/again.log" "Scene 'Ending' loaded" "Ending: 1450 coins, 1 of 8 hats" "mark ending"
check "play any day leads back to level selection" \
    test "$(sed -n '/^mark ending$/,$p' "$work/again.log" | grep -c "^probe LevelCanvas/Levels/Level1 active=true")" -eq 1

finish night-drive
