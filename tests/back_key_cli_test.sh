#!/usr/bin/env bash
# The back key: on level selection it closes the grown-ups' gate, then goes back to the menu; on the menu it does
# nothing while the menu starts, then asks before quitting (No and the key close the question, Yes quits).
set -u
bin="$1"
src="$2"
. "$src/tests/lib/checks.sh"
scratch back-key

"$bin" --headless --content "$src/content" --data-dir "$work/data" --scene LevelSelection \
    --input "$src/tests/scenarios/flow/back_key.json" > "$work/run.log" 2>&1
check "the run exits 0" test $? -eq 0
check "the gate opens, then the key closes it" test \
    "$(grep '^probe LevelCanvas/GrownUpGate/Panel' "$work/run.log" | cut -d' ' -f3 | tr '\n' ' ')" = "active=true active=false "
check "the second press goes back to the menu" has_line "$work/run.log" \
    "probe LevelCanvas/Loading active=true position=(0.000, 0.000, 0.000)"
check "the menu opens" has_line "$work/run.log" "MainMenu"
check "the question: not while starting, asked, closed by No, asked and closed by the key" test \
    "$(grep '^probe MenuCanvas/QuitQuestion' "$work/run.log" | cut -d' ' -f3 | tr '\n' ' ')" = \
    "active=false active=true active=false active=false "
check "Yes quits the game" has_line "$work/run.log" "MainMenu: leaving the game"
check "nothing runs after it" test "$(grep -cxF "still running" "$work/run.log")" -eq 0

finish back-key
