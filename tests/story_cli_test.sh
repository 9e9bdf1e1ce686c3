#!/usr/bin/env bash
# Level 0 as a phone plays it: the opening cutscene moves the father's model on its own and, skipped,
# puts it back under him; then a drag on the left of the screen leaves the camera, one on the right turns it.
set -u
bin="$1"
src="$2"
. "$src/tests/lib/checks.sh"
scratch story

"$bin" --headless --mobile --scene Home --content "$src/content" --data-dir "$work/data" \
    --input "$src/tests/scenarios/story/level0_camera.json" > "$work/run.log" 2>&1
check "the run exits 0" test $? -eq 0
check "the cutscene's end list ran once" test "$(grep -cxF "Opening cutscene ended" "$work/run.log")" -eq 1

python3 - "$work/run.log" <<'PY'
import re, sys
probes = [l.strip() for l in open(sys.argv[1]) if l.startswith("probe ")]
def pos(line):
    m = re.search(r"position=\(([-\d.]+), ([-\d.]+), ([-\d.]+)\)", line)
    assert m, line
    return tuple(float(v) for v in m.groups())
model_during, father_during, model_after, model_home, father_after, cam0, cam_left, cam_right = probes
assert model_during.startswith("probe Model active=true"), model_during
assert pos(model_during)[2] > 0.5, ("the model walked during the cutscene", model_during)
assert pos(father_during) == (0.0, 0.0, 0.0), father_during
assert model_after == "probe Model missing", ("no longer at the scene root", model_after)
assert pos(model_home) == pos(father_after), (model_home, father_after)
assert pos(cam_left) == pos(cam0), ("a drag on the left does not turn the camera", cam0, cam_left)
d = sum((a - b) ** 2 for a, b in zip(pos(cam_right), pos(cam_left))) ** 0.5
assert d > 1.0, ("a drag on the right turns the camera", cam_left, cam_right)
PY
check "the model comes back under the father; only the right-hand drag turns the camera" test $? -eq 0

finish story
