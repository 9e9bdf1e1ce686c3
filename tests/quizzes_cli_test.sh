#!/usr/bin/env bash
# The learning quizzes played headless on their fixture day (tests/scenarios/quizzes/QuizTest.json, on the
# shipped content): every quiz family won by scripted taps and typing, and a day failed by losing the
# question quiz's three lives.
set -u
bin="$1"
src="$2"
. "$src/tests/lib/checks.sh"
scratch quizzes

# The shipped content with the fixture scene beside its scenes.
mkdir -p "$work/content/scenes"
for d in "$src"/content/*; do
    [ "$(basename "$d")" = scenes ] || ln -s "$d" "$work/content/"
done
ln -s "$src"/content/scenes/*.json "$work/content/scenes/"
cp "$src/tests/scenarios/quizzes/QuizTest.json" "$work/content/scenes/"

run() {  # run NAME: plays tests/scenarios/quizzes/NAME.json into $work/NAME.log
    mkdir -p "$work/data-$1"
    "$bin" --headless --content "$work/content" --data-dir "$work/data-$1" --scene QuizTest \
        --input "$src/tests/scenarios/quizzes/$1.json" > "$work/$1.log" 2>&1
}

run win_all
check "the winning run exits 0" test $? -eq 0
python3 - "$work/win_all.log" <<'PY'
import sys
lines = open(sys.argv[1]).read().splitlines()
def after(mark):
    return lines[lines.index("mark " + mark):]
def between(a, b):
    part = after(a)
    return part[:part.index("mark " + b)] if b else part
q = between("question quiz: the right answers are on button 1", "picture quiz")
assert q.count("Buttonsadjs") == 6, q                # three buttons made untappable after each right answer
assert q.index("GameComplete") < q.index("QuizComplete Complete"), q
assert "probe QuestionQuiz active=false position=(0.000, 0.000, 0.000)" in q, "the question quiz closes itself"
p = between("picture quiz", "missing letters")
assert p.count("Wrong") == 1 and p.count("QuizComplete Complete") == 1, p
m = between("missing letters", "spelling: a wrong try first, then the name in capitals")
assert "probe MissingLettersQuiz/Panel/AnswerImages active=true position=(0.000, 0.000, 0.000)" in m, m
assert m.count("QuizComplete Complete") == 1, m
s = between("spelling: a wrong try first, then the name in capitals", "fruit")
assert s[1:4] == ["0", "cat", "Ghalat"], s           # "Cta" is wrong
assert "probe SpellingQuiz/Panel/Wrong active=true position=(0.000, 0.000, 0.000)" in s
assert "probe SpellingQuiz/Panel/Wrong active=false position=(0.000, 0.000, 0.000)" in s
assert s.count("thek") == 2 and s.count("Quiz Complete") == 1, s  # "CAT" after three backspaces, then "dog"
f = between("fruit", "sums")
assert f.count("thek") == 2 and f.count("Quiz Complete") == 1, f
t = between("sums", None)
assert t[1:4] == ["2", "3", "Quiz Complete"], t
assert "Play the quizzes" in t, "the last quiz ticks the day's task"
assert "probe HUD/TaskPanel/TaskPanelButton active=true position=(0.000, 0.000, 0.000)" in t
bad = [l for l in lines if "error" in l.lower() or "cannot" in l.lower() or "skipped" in l]
assert not bad, bad
PY
check "each quiz family is won by taps and typing, in turn, and the last ticks the task" test $? -eq 0

run lose_lives
check "the losing run exits 0" test $? -eq 0
python3 - "$work/lose_lives.log" <<'PY'
import sys
lines = open(sys.argv[1]).read().splitlines()
assert lines.count("Wrong") == 3, lines
assert "probe QuestionQuiz/Panel/Lives/Life2 active=false position=(0.000, 0.000, 0.000)" in lines
assert "probe QuestionQuiz/Panel/Lives/Life1 active=false position=(0.000, 0.000, 0.000)" in lines
# Two lives gone: the day goes on; the third fails it and the level's ForWrong closes the quiz.
probes = [l for l in lines if l.startswith("probe HUD/MissionFailed")]
assert probes == ["probe HUD/MissionFailed active=false position=(0.000, 0.000, 0.000)",
                  "probe HUD/MissionFailed active=true position=(0.000, 0.000, 0.000)"], probes
assert "probe QuestionQuiz active=false position=(0.000, 0.000, 0.000)" in lines
PY
check "three wrong answers use up the lives and fail the day" test $? -eq 0

finish quizzes
