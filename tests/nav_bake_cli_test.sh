#!/usr/bin/env bash
# The shipped baked mesh matches Home; moving a wall makes validate name the stale file and the bake
# command that fixes it, the game then builds the mesh at load, and baking again makes it current.
set -u
bin="$1"
src="$2"
. "$src/tests/lib/checks.sh"
scratch nav-bake

cp -r "$src/content" "$work/content"
"$bin" validate "$work/content" > "$work/valid.log" 2>&1
check "the shipped content validates" test $? -eq 0
"$bin" --headless --content "$work/content" --data-dir "$work/data1" --scene Home --frames 30 > "$work/play1.log" 2>&1
check "the game loads the baked mesh" has_line "$work/play1.log" "Navigation: loaded the baked mesh 'Home'"

sed -i 's/"position": \[-4.3, 1.5, 8\]/"position": [-4.0, 1.5, 8]/' "$work/content/scenes/HomeContent.json"
check "the kitchen wall moved" grep -qF '"position": [-4.0, 1.5, 8]' "$work/content/scenes/HomeContent.json"
"$bin" validate "$work/content" > "$work/stale.log" 2>&1
check "validate fails on the stale bake" test $? -eq 1
check "and says what to run" has_line "$work/stale.log" \
    "$work/content/navmesh/Home.json: out of date with the colliders or settings of Home HomeContent; run \`kinhold nav bake Home HomeContent\`"
"$bin" --headless --content "$work/content" --data-dir "$work/data2" --scene Home --frames 30 > "$work/play2.log" 2>&1
check "the game warns and builds instead" has_line "$work/play2.log" \
    "Navigation: $work/content/navmesh/Home.json is out of date with the scene; building the mesh instead"

"$bin" --content "$work/content" nav bake Home HomeContent > "$work/bake.log" 2>&1
check "the bake writes the file" has_line "$work/bake.log" "nav bake: wrote $work/content/navmesh/Home.json"
"$bin" validate "$work/content" > "$work/fixed.log" 2>&1
check "and validate passes again" test $? -eq 0

finish nav-bake
