#!/usr/bin/env bash
# Pausing level 0: the father, walking when the game pauses, stands still for three seconds with the
# stick still held, and walks on after Resume; the back key pauses and resumes too.
set -u
bin="$1"
src="$2"
. "$src/tests/lib/checks.sh"
scratch pause

"$bin" --headless --content "$src/content" --data-dir "$work/data" \
    --input "$src/tests/scenarios/pause/pause_level0.json" > "$work/run.log" 2>&1
check "the run exits 0" test $? -eq 0
python3 - "$work/run.log" <<'PY'
import re, sys
lines = open(sys.argv[1]).read().splitlines()
father = [l for l in lines if l.startswith("probe Father ")]
assert len(father) == 5, father
pos = [tuple(map(float, re.search(r"position=\((.*)\)", l).group(1).split(", "))) for l in father]
assert pos[0] != pos[1], ("walking before the pause", pos)
assert pos[2] == pos[3], ("still while paused", pos)
assert pos[4] != pos[3], ("walking again after Resume", pos)
assert "probe HUD/PauseButton active=false" in "\n".join(lines), "the pause button hides while paused"
assert any(l.startswith("probe HUD/PausePanel active=false") for l in lines), "Resume closes the panel"
order = [l for l in lines if l in ("Game paused", "Game resumed")]
assert order == ["Game paused", "Game resumed"] * 2, order
PY
check "the father stands still while paused and walks on after; Escape pauses and resumes" test $? -eq 0

finish pause
