#!/usr/bin/env bash
# The menu's start-up overlay shows the title and a filling bar, takes the taps for its three seconds, and the first
# tap after it plays.
set -u
bin="$1"
src="$2"
. "$src/tests/lib/checks.sh"
scratch menu-start

"$bin" --headless --content "$src/content" --data-dir "$work/data" --scene MainMenu \
    --input "$src/tests/scenarios/flow/menu_start.json" > "$work/run.log" 2>&1
check "the run exits 0" test $? -eq 0
check "the overlay shows the title" grep -q '^probe MenuCanvas/StartOverlay/Title active=true' "$work/run.log"
check "the overlay shows, then goes" test \
    "$(grep '^probe MenuCanvas/StartOverlay ' "$work/run.log" | cut -d' ' -f3 | tr '\n' ' ')" = "active=true active=false "
check "a tap under the overlay loads nothing" grep -q '^probe MenuCanvas/Loading active=false' "$work/run.log"
check "the first tap after it opens level selection" grep -q '^probe LevelCanvas active=true' "$work/run.log"

finish menu-start
