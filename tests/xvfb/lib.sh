# Shared by the window play-throughs in tests/xvfb/: a real X pointer and keyboard against the game's
# window (xdotool), a save seeded at a day, waiting on the engine log, and screenshots of the screen.
# Sourced inside Xvfb; the caller sets bin, src and work.

fail() {  # fail WHY: says why, keeps a screenshot and the log's end, and stops the play-through
    echo "FAILED: $*"
    shot failed
    tail -n 20 "$work/run.log"
    exit 1
}

seed_save() {  # seed_save DAY COINS: a save in $work/data with the days before DAY played
    mkdir -p "$work/data"
    local open=() i
    for ((i = 1; i <= $1; i++)); do open+=("m_LevelsData.$i.Unlock=true"); done
    python3 "$src/tests/lib/save_edit.py" "$src/tests/fuzz/corpus/save_file/default.sav" "$work/data/Kinhold.Data" \
        Activity="$1" UnlockActivity="$1" m_PlayerData.PlayerCoins="$2" "${open[@]}"
}

pid=""
start_game() {  # start_game ARG...: the game in a window on level selection; sets pid and wid
    "$bin" --content "$src/content" --data-dir "$work/data" --scene LevelSelection "$@" > "$work/run.log" 2>&1 &
    pid=$!
    wid=$(timeout 30 xdotool search --sync --name '^Kinhold$' | head -n 1)
    if [ -z "$wid" ]; then
        echo "no window appeared"
        return 1
    fi
    xdotool windowfocus --sync "$wid" 2>/dev/null || true
    sleep 1.5
}

stop_game() {
    if [ -n "$pid" ]; then
        kill -TERM "$pid" 2>/dev/null
        wait "$pid" 2>/dev/null
    fi
    pid=""
}

click() {  # click X Y: a left click at that point of the window (pixels from its top left)
    xdotool mousemove --window "$wid" "$1" "$2" sleep 0.05 click 1
    sleep 0.15
}

drag() {  # drag X1 Y1 X2 Y2: press, move there in steps, release
    local x1=$1 y1=$2 x2=$3 y2=$4 i
    xdotool mousemove --window "$wid" "$x1" "$y1" sleep 0.05 mousedown 1
    for i in 1 2 3 4 5 6 7 8; do
        xdotool mousemove --window "$wid" $((x1 + (x2 - x1) * i / 8)) $((y1 + (y2 - y1) * i / 8)) sleep 0.03
    done
    sleep 0.05
    xdotool mouseup 1
    sleep 0.3
}

hold() {  # hold KEY SECONDS: a key held down that long (the stick, through WASD)
    xdotool keydown --window "$wid" "$1"
    sleep "$2"
    xdotool keyup --window "$wid" "$1"
}

count() { grep -cxF "$1" "$work/run.log" 2>/dev/null; }

wait_for() {  # wait_for LINE [SECONDS] [N]: until the log holds LINE N times (default once); 1 on timeout
    local line="$1" limit="${2:-20}" n="${3:-1}" t=0
    while [ "$(count "$line")" -lt "$n" ]; do
        sleep 0.2
        t=$((t + 1))
        if [ $t -ge $((limit * 5)) ]; then
            echo "timed out waiting for '$line' (x$n)"
            return 1
        fi
    done
}

shot() {  # shot NAME: the whole screen into $work/NAME.png (turned into a PNG in the background)
    xwd -root -silent > "$work/$1.xwd" || return
    (python3 "$src/tests/xvfb/xwd_png.py" "$work/$1.xwd" "$work/$1.png" && rm -f "$work/$1.xwd") &
}

# pick_until_right NEXT X1 Y1 X2 Y2 ...: one question answered as a child would: the buttons at the
# given points tried in turn until a pick is not answered with "Wrong"; then waits NEXT seconds for the
# next question. 1 when every button was wrong.
pick_until_right() {
    local next="$1"
    shift
    while [ $# -ge 2 ]; do
        local wrong
        wrong=$(count Wrong)
        click "$1" "$2"
        sleep 0.6
        if [ "$(count Wrong)" -eq "$wrong" ]; then
            sleep "$next"
            return 0
        fi
        shift 2
        # A wrong pick shows its cross for a moment before the next try (retry_wait seconds).
        sleep "${retry_wait:-0.4}"
    done
    echo "no button was right"
    return 1
}

open_day() {  # open_day DAY SEED X Y ACTIVITY: level selection on a save at DAY, a click on its button, the day begun
    seed_save "$1" 700
    start_game --seed "$2" || fail "no window"
    shot 00_levels
    click "$3" "$4"
    wait_for "$5 Activity Start" 40 || fail "$5 did not start"
}
