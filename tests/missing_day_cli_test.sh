#!/usr/bin/env bash
# A day whose place has no scene, unlocked through the advert badges and tapped on the level-selection
# screen: the loading panel goes, the message says so, and another day still loads. The fourth day's
# place is taken out of a copy of the content (its other files are links to the shipped ones).
set -u
bin="$1"
src="$2"
. "$src/tests/lib/checks.sh"
scratch missing-day
content="$work/content"
mkdir -p "$content/scenes"
for entry in "$src/content"/*; do
    [ "$(basename "$entry")" = scenes ] || ln -s "$entry" "$content/"
done
for scene in "$src/content/scenes"/*.json; do
    [ "$(basename "$scene")" = Office.json ] || ln -s "$scene" "$content/scenes/"
done

"$bin" --headless --content "$content" --data-dir "$work/data" --scene LevelSelection \
    --input "$src/tests/scenarios/flow/missing_day.json" > "$work/run.log" 2>&1
check "the run exits 0" test $? -eq 0
check "the log names the scene and the reason" has_line "$work/run.log" \
    "ActivitySelection: 'Office' did not load (Scene 'Office' was not found in $content/scenes); the screen is handed back"
check "the message shows" has_line "$work/run.log" "probe LevelCanvas/Message active=true position=(0.000, 0.000, 0.000)"
check "the loading panel is gone" has_line "$work/run.log" "probe LevelCanvas/Loading active=false position=(0.000, 0.000, 0.000)"
check "another day then loads" has_line "$work/run.log" "OffToSchool Activity Start"

finish missing-day
