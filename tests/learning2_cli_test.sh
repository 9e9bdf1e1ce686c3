#!/usr/bin/env bash
# The true/false quiz and the which-one-is-it game played headless on their fixture scene
# (tests/scenarios/learning2/SelectionTest.json, on the shipped content), both won by scripted taps.
set -u
bin="$1"
src="$2"
. "$src/tests/lib/checks.sh"
scratch learning2

# The shipped content with the fixture scene beside its scenes.
mkdir -p "$work/content/scenes" "$work/data"
for d in "$src"/content/*; do
    [ "$(basename "$d")" = scenes ] || ln -s "$d" "$work/content/"
done
ln -s "$src"/content/scenes/*.json "$work/content/scenes/"
cp "$src/tests/scenarios/learning2/SelectionTest.json" "$work/content/scenes/"

"$bin" --headless --content "$work/content" --data-dir "$work/data" --scene SelectionTest \
    --input "$src/tests/scenarios/learning2/win.json" > "$work/win.log" 2>&1
check "the winning run exits 0" test $? -eq 0
python3 - "$work/win.log" <<'PY'
import sys
lines = open(sys.argv[1]).read().splitlines()
def between(a, b):
    part = lines[lines.index("mark " + a):]
    return part[:part.index("mark " + b)] if b else part
tf = between("true/false: a wrong false first, then true three times", "which one: a wrong thing first, then each right one")
assert tf[1:3] == ["wrongAns", "Wrong"], tf
assert "probe TrueFalseQuiz/Panel/Wrong active=true position=(0.000, 0.000, 0.000)" in tf
assert "probe TrueFalseQuiz/Panel/Wrong active=false position=(0.000, 0.000, 0.000)" in tf
assert tf.count("Correct") == 3 and tf.count("CorrectAns") == 3 and tf.count("Quiz Complete") == 1, tf
assert tf.index("Quiz Complete") < tf.index("probe TrueFalseQuiz active=false position=(0.000, 0.000, 0.000)")
th = between("which one: a wrong thing first, then each right one", None)
assert "probe SelectionGameThings/Panel/Wrong active=true position=(0.000, 0.000, 0.000)" in th
assert "probe SelectionGameThings/Panel/Bubble active=true position=(0.000, 0.000, 0.000)" in th
assert th.count("6") == 6 and th.count("GameComplete") == 1, th  # one line a right answer, then the end
assert th[-2:] == ["5", "probe SelectionGameThings/Panel/Answer active=true position=(0.000, 0.000, 0.000)"], th
bad = [l for l in lines if "error" in l.lower() or "cannot" in l.lower() or "skipped" in l]
assert not bad, bad
PY
check "a true/false round and the which-one game are won by taps, in turn" test $? -eq 0

finish learning2
