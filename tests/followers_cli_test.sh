#!/usr/bin/env bash
# Level 0 in Home: the father walks to the kids' room and wakes them; both get off their beds and
# follow him back to the kitchen, ending a few steps from him.
set -u
bin="$1"
src="$2"
. "$src/tests/lib/checks.sh"
scratch followers

"$bin" --headless --mobile --scene Home --content "$src/content" --data-dir "$work/data" \
    --input "$src/tests/scenarios/followers/wake_the_kids.json" > "$work/run.log" 2>&1
check "the run exits 0" test $? -eq 0
check "the task is done" grep -qxF "Wake the kids" "$work/run.log"

python3 - "$work/run.log" <<'PY'
import re, sys
probes = [l.strip() for l in open(sys.argv[1]) if l.startswith("probe ")]
def pos(line):
    m = re.search(r"position=\(([-\d.]+), ([-\d.]+), ([-\d.]+)\)", line)
    assert m, line
    return tuple(float(v) for v in m.groups())
def flat(a, b):
    return ((a[0] - b[0]) ** 2 + (a[2] - b[2]) ** 2) ** 0.5
father_room, boy_bed, girl_bed, father_kitchen, boy, girl = (pos(p) for p in probes)
assert father_room[2] > 9.5, ("the father reached the kids' room", father_room)
assert boy_bed[1] > 0.5 and girl_bed[1] > 0.5, ("asleep on the beds before", boy_bed, girl_bed)
assert father_kitchen[2] < 6.5, ("the father went back to the kitchen", father_kitchen)
for name, kid, bed in (("boy", boy, boy_bed), ("girl", girl, girl_bed)):
    assert kid[1] < 0.2, (name, "stands on the floor", kid)
    assert flat(kid, bed) > 3, (name, "left the room", kid)
    d = flat(kid, father_kitchen)
    assert 1.0 < d < 4.0, (name, "walks with the father and stops a little short of him", d)
    print(name, "is", round(d, 2), "from the father")
PY
check "both children follow him and stop near him" test $? -eq 0

finish followers
