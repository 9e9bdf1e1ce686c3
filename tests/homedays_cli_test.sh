#!/usr/bin/env bash
# The learning days at home (5 garden day, 6 family dinner, 7 movie night) played headless from their
# start to mission complete by scripted walking, taps and typing; the save then holds each day's reward
# and the next day unlocked. Losing the garden question game's three hearts fails day 5.
set -u
bin="$1"
src="$2"
. "$src/tests/lib/checks.sh"
scratch homedays

play() {  # play DAY NAME [ARG...]: a save standing at day DAY with 700 coins, then tests/scenarios/homedays/NAME.json
    mkdir -p "$work/$2"
    local open=() i
    for ((i = 1; i <= $1; i++)); do open+=("m_LevelsData.$i.Unlock=true"); done
    python3 "$src/tests/lib/save_edit.py" "$src/tests/fuzz/corpus/save_file/default.sav" "$work/$2/Kinhold.Data" \
        Activity="$1" UnlockActivity="$1" m_PlayerData.PlayerCoins=700 "${open[@]}"
    check "the save for $2 is set at day $1" test $? -eq 0
    "$bin" --headless --mobile --scene Home --content "$src/content" --data-dir "$work/$2" \
        --input "$src/tests/scenarios/homedays/$2.json" "${@:3}" > "$work/$2.log" 2>&1
    check "the $2 run exits 0" test $? -eq 0
    # Taps that try a quiz's buttons in turn may come after the last right answer has closed it.
    check "every scripted tap of $2 found its button" test "$(grep "cannot tap" "$work/$2.log" | grep -vc "Quiz/Panel/Buttons/")" -eq 0
}

in_order() {  # in_order NAME LINE...: each line logged once, each after the one before
    local name="$1" last=0 n
    shift
    for line in "$@"; do
        n=$(grep -nxF "$line" "$work/$name.log" | head -n 1 | cut -d: -f1)
        check "$name logs '$line' once" test "$(grep -cxF "$line" "$work/$name.log")" -eq 1
        if [ -n "$n" ]; then
            check "$name: '$line' comes after the line before it" test "$n" -gt "$last"
            last=$n
        fi
    done
}

saved() {  # saved NAME COINS NEXT: the reward added and only the next day opened
    "$bin" save show --data-dir "$work/$1" > "$work/$1.save.json"
    check "save show for $1 exits 0" test $? -eq 0
    python3 - "$work/$1.save.json" "$2" "$3" <<'PY'
import json, sys
d = json.load(open(sys.argv[1]))
coins, nxt = int(sys.argv[2]), int(sys.argv[3])
assert d["m_PlayerData"]["PlayerCoins"] == coins, d["m_PlayerData"]
assert d["UnlockActivity"] == nxt, d["UnlockActivity"]
assert d["m_LevelsData"][nxt]["Unlock"] is True, d["m_LevelsData"][nxt]
if nxt + 1 < len(d["m_LevelsData"]):
    assert d["m_LevelsData"][nxt + 1]["Unlock"] is False, "only the next day opens"
PY
    check "the save after $1 holds its reward and day $3 unlocked" test $? -eq 0
}

play 5 garden_day
in_order garden_day "GardenDay Activity Start" "mark missing letters" "Missing letters" "mark pictures" \
    "Picture game" "mark questions" "Mum's questions" "mark family puzzle" "puzzle Complete" "Family puzzle" \
    "GardenDay Activity Completed"
python3 - "$work/garden_day.log" <<'PY'
import sys
lines = open(sys.argv[1]).read().splitlines()
def part(a, b):
    rest = lines[lines.index("mark " + a):]
    return rest[:rest.index("mark " + b)]
q = part("questions", "to the puzzle")
# Every button is tried in turn: the second question's right answer is first, so one heart goes and the game is still won.
assert q.count("Wrong") == 1 and "QuizComplete Complete" in q, q
assert "probe HUD/MissionFailed active=false position=(0.000, 0.000, 0.000)" in q, q
# The puzzle screen opens at the end of mum's talk, is solved by dragging its nine pieces home, and closes.
pz = [l for l in lines[lines.index("mark family puzzle"):] if l.startswith("probe Activities/GardenDay/PuzzleScreen ")]
assert [l.split(" position=")[0] for l in pz] == ["probe Activities/GardenDay/PuzzleScreen active=true",
                                                  "probe Activities/GardenDay/PuzzleScreen active=false"], pz
# The girl sat down at her place on the bench for the letters and is still there.
assert "probe KidsInBed/GirlInBed/SleepingGirl active=true position=(5.600, 0.000, 11.750)" in lines
dog = [l for l in lines if l.startswith("probe Dog ")][-1]
x, y, z = (float(v) for v in dog.split("position=(")[1].rstrip(")").split(", "))
assert z > 11.0, ("the dog is out on its round behind the table, not at the father's heels", dog)
assert "probe HUD/MissionComplete active=true position=(0.000, 0.000, 0.000)" in lines
PY
check "garden day: the games and the family puzzle are won with the girl seated and the dog on its round" test $? -eq 0
saved garden_day 900 6

play 6 family_dinner
in_order family_dinner "FamilyDinner Activity Start" "mark cooking" "Help mum cook" "Fetch the plates" "Set the table" "mark sums" \
    "Quiz Complete" "Sums together" "FamilyDinner Activity Completed"
python3 - "$work/family_dinner.log" <<'PY'
import re, sys
lines = open(sys.argv[1]).read().splitlines()
def probe(path):
    return [l for l in lines if l.startswith("probe " + path + " ")]
# Cooking: the vegetables are picked, then the fruit, each game won and closed before the task ticks.
c = lines[lines.index("mark cooking"):lines.index("mark to the counter")]
assert c.count("GameComplete") == 2, c
for game in ("SelectionGameVegetables", "SelectionGameFruit"):
    assert probe("Activities/FamilyDinner/" + game) == ["probe Activities/FamilyDinner/" + game + " active=false position=(0.000, 0.000, 0.000)"], game
father = [tuple(float(v) for v in re.search(r"\(([^)]*)\)", l).group(1).split(", ")) for l in probe("Father")]
(plates,) = probe("Activities/FamilyDinner/Plates")
px, py, pz = (float(v) for v in re.search(r"\(([^)]*)\)", plates).group(1).split(", "))
fx, _, fz = father[3]
# Carried from the counter to the table: in front of him at his waist, not left on the counter.
assert 0.9 < py < 1.4 and ((px - fx) ** 2 + (pz - fz) ** 2) ** 0.5 < 0.6 and px > -3, (plates, father[3])
assert probe("Activities/FamilyDinner/LaidTable") == ["probe Activities/FamilyDinner/LaidTable active=true position=(0.000, 0.000, 0.000)"]
assert probe("Mom") == ["probe Mom active=true position=(-3.500, 0.000, 3.550)"], "mum sits at her place"
s = lines[lines.index("mark sums"):]
assert "probe Activities/FamilyDinner/SumsQuiz/Panel/Hint active=true position=(0.000, 0.000, 0.000)" in s, "the hint shows"
assert s[s.index("Quiz Complete") - 4:s.index("Quiz Complete")] == ["2", "4", "4", "3"], s
assert "probe HUD/MissionComplete active=true position=(0.000, 0.000, 0.000)" in lines
PY
check "family dinner: the vegetables and fruit are picked, the plates ride in his hands to the table, the family sits and the sums are answered" test $? -eq 0
# The vegetable game's bird flies off through its own relay: no animation event goes unanswered.
check "family dinner: every animation event found its operation" test "$(grep -c "operation '" "$work/family_dinner.log")" -eq 0
saved family_dinner 900 7

# Seeded, so the true/false statements come in one order and the script answers each one right.
play 7 movie_night --seed 3
in_order movie_night "MovieNight Activity Start" "Make popcorn" "mark true or false" "Quiz Complete" "Play true or false" \
    "mark film pick" "Pick the film" "GameComplete" \
    "Evening cutscene ended" "Watch the film" "MovieNight Activity Completed"
python3 - "$work/movie_night.log" <<'PY'
import sys
lines = open(sys.argv[1]).read().splitlines()
pop = lines[lines.index("mark shaking the pan"):lines.index("Make popcorn")]
assert pop.count("Performing...") >= 2, pop
assert "probe Mom active=true position=(1.650, 0.350, 0.200)" in lines, "mum on the sofa"
# The true/false quiz with the family: every statement, true or false, answered right, then it closes.
tf = lines[lines.index("mark true or false"):lines.index("mark to the screen")]
assert tf.count("Correct") == 5 and "Wrong" not in tf, tf
assert "probe Activities/MovieNight/TrueFalseQuiz active=false position=(0.000, 0.000, 0.000)" in tf, tf
# The film is picked by winning the things game; only then does the evening start.
fp = lines[lines.index("mark film pick"):lines.index("mark the evening")]
assert "probe Activities/MovieNight/SelectionGameThings active=false position=(0.000, 0.000, 0.000)" in fp, fp
ev = lines[lines.index("mark the evening"):]
assert ev[:3] == ["mark the evening", "probe Activities/MovieNight/EveningCutscene/Span active=true position=(0.000, 0.000, 0.000)",
                  "probe Activities/MovieNight/FilmOn active=true position=(-1.330, 1.000, 1.000)"], ev[:3]
assert ev.index("Evening cutscene ended") < ev.index("Watch the film"), "the skipped cutscene still ends the day's last task"
assert "probe HUD/MissionComplete active=true position=(0.000, 0.000, 0.000)" in lines
PY
check "movie night: popcorn by taps, the family on the sofa for true or false, the film picked in the things game, the evening cutscene plays and ends the day" test $? -eq 0
saved movie_night 950 8

play 5 garden_lives_lost
python3 - "$work/garden_lives_lost.log" <<'PY'
import sys
lines = open(sys.argv[1]).read().splitlines()
q = lines[lines.index("mark three wrong answers"):]
assert q.count("Wrong") == 3, q
assert "probe Activities/GardenDay/QuestionQuiz/Panel/Lives/Life2 active=false position=(0.000, 0.000, 0.000)" in q
failed = [l for l in q if l.startswith("probe HUD/MissionFailed")]
assert failed == ["probe HUD/MissionFailed active=false position=(0.000, 0.000, 0.000)",
                  "probe HUD/MissionFailed active=true position=(0.000, 0.000, 0.000)"], failed
assert "probe Activities/GardenDay/QuestionQuiz active=false position=(0.000, 0.000, 0.000)" in q, "the game closes"
assert "GardenDay Activity Completed" not in lines
PY
check "garden day: three wrong answers use up mum's hearts and fail the day" test $? -eq 0
"$bin" save show --data-dir "$work/garden_lives_lost" > "$work/lost.save.json"
python3 - "$work/lost.save.json" <<'PY'
import json, sys
d = json.load(open(sys.argv[1]))
assert d["m_PlayerData"]["PlayerCoins"] == 700 and d["UnlockActivity"] == 5, (d["m_PlayerData"], d["UnlockActivity"])
PY
check "a lost day pays nothing and opens nothing" test $? -eq 0

finish homedays
