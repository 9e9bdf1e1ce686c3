#!/usr/bin/env bash
# The kinhold program end to end: first and later runs, a broken save, save show/reset, validate.
set -u
bin="$1"
src="$2"
. "$src/tests/lib/checks.sh"
scratch cli


data="$work/data"
"$bin" --headless --data-dir "$data" --frames 5 > "$work/first.log" 2>&1
check "first run exits 0" test $? -eq 0
check "first run logs Default" has_line "$work/first.log" "Default"
check "first run writes the save" test -s "$data/Kinhold.Data"
"$bin" --headless --data-dir "$data" --frames 5 > "$work/second.log" 2>&1
check "second run logs Load From file" has_line "$work/second.log" "Load From file"
"$bin" save show --data-dir "$data" > "$work/show.json"
check "save show exits 0" test $? -eq 0
python3 - "$work/show.json" <<'PY'
import json, sys
d = json.load(open(sys.argv[1]))
levels = d["m_LevelsData"]
assert len(levels) == 11, levels
assert [l["Unlock"] for l in levels] == [True] + [False] * 10, levels
assert levels[9]["LevelSceneName"] == "ShopingMall"
assert d["Activity"] == 0 and d["UnlockActivity"] == 0
assert d["m_PlayerData"] == {"PlayerCoins": 0, "PlayerXP": 0}
assert d["TaskGenerateFirstTime"] is False
PY
check "save show holds level 0 alone unlocked" test $? -eq 0

# A broken save: kept aside, replaced, and read on the next run.
broken="$work/broken"
mkdir -p "$broken"
printf 'not a save file at all' > "$broken/Kinhold.Data"
"$bin" --headless --data-dir "$broken" --frames 5 > "$work/broken.log" 2>&1
check "broken save: run exits 0" test $? -eq 0
check "broken save: says why" grep -q "The save file could not be read" "$work/broken.log"
check "broken save: logs Default" has_line "$work/broken.log" "Default"
aside=$(ls "$broken" | grep -c '^Kinhold.Data.bad-')
check "broken save: kept aside" test "$aside" -eq 1
check "broken save: bytes kept" grep -q "not a save file at all" "$broken"/Kinhold.Data.bad-*
"$bin" --headless --data-dir "$broken" --frames 5 > "$work/broken2.log" 2>&1
check "broken save: next run loads" has_line "$work/broken2.log" "Load From file"

# Truncated save.
trunc="$work/trunc"
mkdir -p "$trunc"
head -c 40 "$data/Kinhold.Data" > "$trunc/Kinhold.Data"
"$bin" --headless --data-dir "$trunc" --frames 5 > "$work/trunc.log" 2>&1
check "truncated save: run exits 0" test $? -eq 0
check "truncated save: logs Default" has_line "$work/trunc.log" "Default"

# A save a kill interrupted after its temp file was written: show and reset see it as the game would.
pending="$work/pending"
mkdir -p "$pending"
cp "$data/Kinhold.Data" "$pending/Kinhold.Data"
cp "$src/tests/fuzz/corpus/save_file/progressed.sav" "$pending/Kinhold.Data.tmp-0000000007-AbC123"
touch -d '+1 second' "$pending/Kinhold.Data.tmp-0000000007-AbC123"
"$bin" save show --data-dir "$pending" > "$work/pending.json" 2>/dev/null
check "interrupted save: show exits 0" test $? -eq 0
check "interrupted save: show has the newer record" \
  python3 -c 'import json,sys; d=json.load(open(sys.argv[1])); assert d["m_PlayerData"]["PlayerCoins"] == 1500' \
  "$work/pending.json"
cp "$src/tests/fuzz/corpus/save_file/progressed.sav" "$pending/Kinhold.Data.tmp-0000000008-XyZ789"
touch -d '+2 seconds' "$pending/Kinhold.Data.tmp-0000000008-XyZ789"
"$bin" save reset --data-dir "$pending" > /dev/null 2>&1
check "interrupted save: reset leaves no file" test -z "$(ls -A "$pending" | grep '^Kinhold.Data')"
"$bin" --headless --data-dir "$pending" --frames 5 > "$work/pending.log" 2>&1
check "interrupted save: the start after a reset is a new game" has_line "$work/pending.log" "Default"

# save reset
"$bin" save reset --data-dir "$data" > /dev/null 2>&1
check "save reset removes the file" test ! -e "$data/Kinhold.Data"
"$bin" save show --data-dir "$data" > /dev/null 2>&1
check "save show without a file fails" test $? -ne 0

# validate: shipped content passes; an unknown field fails naming file, object and field; so does a missing font.
"$bin" validate "$src/content" > "$work/validate.log" 2>&1
check "shipped content validates" test $? -eq 0
bad="$work/content"
mkdir -p "$bad/scenes"
cat > "$bad/scenes/Broken.json" <<'JSON'
{ "objects": [ { "name": "Root", "children": [ { "name": "Keeper",
  "components": [ { "type": "DataManager", "fields": { "Dataa": 1 } } ] } ] } ] }
JSON
"$bin" validate "$bad" > "$work/bad.log" 2>&1
check "unknown field fails validate" test $? -ne 0
check "error names file, object and field" grep -q "Broken.json: object 'Root/Keeper': DataManager: unknown field 'Dataa'" "$work/bad.log"
check "a folder without the font fails validate naming it" \
    has_line "$work/bad.log" "font $bad/fonts/DejaVuSans.ttf: no such file"

# types --json
"$bin" types --json > "$work/types.json"
python3 - "$work/types.json" <<'PY'
import json, sys
d = json.load(open(sys.argv[1]))
names = {t["name"]: t for t in d["types"]}
assert "DataManager" in names and "NativeAdsController" in names, names.keys()
ops = {o["name"]: o["arg"] for o in names["NativeAdsController"]["operations"]}
assert ops == {"NextScene": None}, ops
assert names["DataManager"]["base"] == "Script"
PY
check "types --json lists the game's types" test $? -eq 0

"$bin" --version | grep -q kinhold
check "--version" test $? -eq 0

finish cli
