#!/usr/bin/env bash
# Every word of every text a player reads (tests/lib/player_texts.py gathers them from the content and
# the C++ that writes labels) is in the system dictionary or in tests/lib/words.txt.
set -u
bin="$1"
src="$2"
. "$src/tests/lib/checks.sh"
scratch texts-spelling
: "$bin"  # the program itself is not needed here

dict=/usr/share/dict/words
if [ ! -r "$dict" ]; then
    echo "no $dict (Debian: apt-get install wamerican, or scripts/setup)"
    exit 1
fi

# The checker itself: a misspelt alert and a misspelt task name in a small content folder are caught.
mkdir -p "$work/fixture/content/levels/Home"
cat > "$work/fixture/content/levels/Home/00-Test.json" <<'JSON'
{"objects": [{"name": "Day", "components": [{"type": "Activity", "fields": {"OnInit": [
  {"target": "#hud:UIManager", "call": "ActiveAlertPanel", "arg": "Good mornnig!"}]}}],
  "children": [{"prefab": "TaskZone", "overrides": [{"component": "Task", "fields": {
  "TaskDetails": {"TaskName": "Wahs the car"}, "comment": "a commment is not shown"}}]}]}]}
JSON
out=$(python3 "$src/tests/lib/player_texts.py" "$work/fixture" --spell "$dict")
check "the checker fails on misspelt words" test $? -eq 1
check "it names the alert's word" grep -q "'mornnig'" <<< "$out"
check "it names the task's word" grep -q "'Wahs'" <<< "$out"
check "it leaves comments alone" test "$(grep -c commment <<< "$out")" -eq 0

python3 "$src/tests/lib/player_texts.py" "$src" > "$work/texts.tsv"
check "texts are found in the content and the code" test "$(wc -l < "$work/texts.tsv")" -gt 100
python3 "$src/tests/lib/player_texts.py" "$src" --spell "$dict" "$src/tests/lib/words.txt"
check "every word of the shipped texts is spelt right" test $? -eq 0

finish texts_spelling
