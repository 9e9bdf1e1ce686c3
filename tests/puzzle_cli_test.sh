#!/usr/bin/env bash
# The matching puzzle on the small screen of tests/scenarios/puzzle, solved headless by scripted drags
# (a piece sent back from the wrong zone, one from off the board, one from a placed piece) on three
# seeds: each seed shows its own picture, the same seed the same one, and every run completes once.
set -u
bin="$1"
src="$2"
. "$src/tests/lib/checks.sh"
scratch puzzle

cp -r "$src/content" "$work/content"
cp "$src/tests/scenarios/puzzle/PuzzleTest.json" "$work/content/scenes/"

play() {  # play NAME SEED: solves the puzzle with that seed into $work/NAME.log
    "$bin" --headless --scene PuzzleTest --content "$work/content" --data-dir "$work/data-$1" --seed "$2" \
        --frames 540 --input "$src/tests/scenarios/puzzle/solve.json" > "$work/$1.log" 2>&1
}
shown() { grep -E '^probe PuzzleScreen/Puzzles/[A-Za-z]+ active=true' "$work/$1.log"; }

for run in "a 1" "b 1" "c 4" "d 5"; do
    set -- $run
    play "$1" "$2"
    check "seed $2 ($1) exits 0" test $? -eq 0
    check "seed $2 ($1) completes once" test "$(grep -cxF 'puzzle Complete' "$work/$1.log")" -eq 1
    check "seed $2 ($1) completes after the last sent-back piece" \
        awk '/^mark piece 1 onto the placed piece 2/ { sent = 1 } sent && $0 == "puzzle Complete" { done = 1 } END { exit !done }' "$work/$1.log"
    check "seed $2 ($1) runs the completion list" has_line "$work/$1.log" "probe Menu/Done active=true position=(0.000, 0.000, 0.000)"
    check "seed $2 ($1) runs the attached relay" has_line "$work/$1.log" "probe Menu/ExtraDone active=true position=(0.000, 0.000, 0.000)"
    check "seed $2 ($1) logs no error" sh -c "! grep -qi 'error' '$work/$1.log'"
done
check "the same seed shows the same picture" test "$(shown a)" = "$(shown b)"
check "other seeds show other pictures" test "$(printf '%s\n' "$(shown a)" "$(shown c)" "$(shown d)" | sort -u | wc -l)" -eq 3

finish puzzle
