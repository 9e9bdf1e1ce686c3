#!/usr/bin/env bash
# Level selection's on-screen Back button goes back to the menu as the back key does, at landscape windows and
# a portrait one (letterboxed), and never through a panel open over it; the menu's first tap after its start-up
# overlay is never lost; a malformed --window-size is refused.
set -u
bin="$1"
src="$2"
. "$src/tests/lib/checks.sh"
scratch layout

for size in 1280x720 720x1280 2400x1080; do
    "$bin" --headless --content "$src/content" --data-dir "$work/data-$size" --scene LevelSelection \
        --window-size "$size" --input "$src/tests/scenarios/layout/back_button.json" > "$work/$size.log" 2>&1
    check "$size: the run exits 0" test $? -eq 0
    check "$size: every tap landed" test "$(grep -c "cannot tap" "$work/$size.log")" -eq 0
    check "$size: a tap on Back under the gate leaves the gate up and loads nothing" test \
        "$(grep -E '^probe LevelCanvas/(GrownUpGate/Panel|Loading) ' "$work/$size.log" | head -n 2 | cut -d' ' -f3 |
            tr '\n' ' ')" = "active=true active=false "
    check "$size: Back then loads the menu" has_line "$work/$size.log" \
        "probe LevelCanvas/Loading active=true position=(0.000, 0.000, 0.000)"
    check "$size: the menu is up" grep -q '^probe MenuCanvas active=true' "$work/$size.log"
    [ "$fail" -eq 0 ] || tail -n 20 "$work/$size.log"
done

# The start-up overlay at a portrait window: the tap in the first frame after it goes is not lost.
"$bin" --headless --content "$src/content" --data-dir "$work/data-menu" --scene MainMenu --window-size 720x1280 \
    --input "$src/tests/scenarios/layout/menu_first_tap.json" > "$work/menu.log" 2>&1
check "menu: the run exits 0" test $? -eq 0
check "menu: the overlay is up in frame 180 and gone in 181" test \
    "$(grep '^probe MenuCanvas/StartOverlay ' "$work/menu.log" | cut -d' ' -f3 | tr '\n' ' ')" = "active=true active=false "
check "menu: the tap in frame 181 starts loading at once" grep -q '^probe MenuCanvas/Loading active=true' "$work/menu.log"
check "menu: and level selection opens" grep -q '^probe LevelCanvas active=true' "$work/menu.log"
[ "$fail" -eq 0 ] || tail -n 20 "$work/menu.log"

"$bin" --headless --content "$src/content" --data-dir "$work/data-bad" --scene LevelSelection --window-size 720by1280 \
    --frames 1 > "$work/bad.log" 2>&1
check "a malformed window size is refused" test $? -ne 0
check "the refusal says what a size looks like" grep -q "expected WxH" "$work/bad.log"

finish layout
