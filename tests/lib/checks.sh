# Shared by the program tests (tests/*.sh): named checks, the closing "N passed, N failed" line,
# and the script's scratch folder.
pass=0
fail=0
check() {  # check NAME COMMAND...: the command's success is the check
    local name="$1"; shift
    if "$@"; then pass=$((pass + 1)); else echo "FAILED: $name"; fail=$((fail + 1)); fi
}
has_line() { grep -qxF "$2" "$1"; }  # has_line FILE LINE: LINE is a whole line of FILE
finish() {  # finish LABEL: prints the tally and fails when any check failed
    echo "$1: $pass passed, $fail failed"
    [ "$fail" -eq 0 ]
}
scratch() {  # scratch NAME: $work is a fresh folder of this run's own, removed when the script exits
    work=$(mktemp -d "${TMPDIR:-/tmp}/kinhold-$1.XXXXXX") || { echo "FAILED: cannot make a scratch folder"; exit 1; }
    trap 'rm -rf "$work"' EXIT
}
logs_in_order() {  # logs_in_order [--once] FILE LINE...: each LINE is a whole line of FILE, after the one before
    local once=0 file line n last=0
    if [ "$1" = --once ]; then once=1; shift; fi
    file="$1"; shift
    for line in "$@"; do
        n=$(grep -nxF "$line" "$file" | head -n 1 | cut -d: -f1)
        check "logs '$line'" test -n "$n"
        if [ "$once" -eq 1 ]; then check "logs '$line' once" test "$(grep -cxF "$line" "$file")" -eq 1; fi
        if [ -n "$n" ]; then
            check "'$line' comes after the line before it" test "$n" -gt "$last"
            last=$n
        fi
    done
}
show_save() {  # show_save: "$bin" writes the save in $work/data out as $work/save.json
    "$bin" save show --data-dir "$work/data" > "$work/save.json"
    check "save show exits 0" test $? -eq 0
}
check_day_saved() {  # check_day_saved COINS DAY NOTE: COINS held, days up to DAY open, DAY+1 not, on DAY-1
    python3 - "$work/save.json" "$1" "$2" "$3" <<'PY'
import json, sys
d = json.load(open(sys.argv[1]))
coins, day, note = int(sys.argv[2]), int(sys.argv[3]), sys.argv[4]
assert d["m_PlayerData"]["PlayerCoins"] == coins, (note, d["m_PlayerData"])
assert d["UnlockActivity"] == day, d["UnlockActivity"]
assert d["m_LevelsData"][day]["Unlock"] is True, d["m_LevelsData"][day]
assert d["m_LevelsData"][day + 1]["Unlock"] is False, "only the next day"
assert d["Activity"] == day - 1, d["Activity"]
PY
    check "the save holds the reward and the next day unlocked" test $? -eq 0
}
save_at_day() {  # save_at_day DAY COINS WHAT: a fresh save in $work/data, the days before DAY played
    mkdir -p "$work/data"
    python3 "$src/tests/lib/save_edit.py" "$src/tests/fuzz/corpus/save_file/default.sav" "$work/data/Kinhold.Data" \
        Activity="$1" UnlockActivity="$1" m_PlayerData.PlayerCoins="$2" m_LevelsData."$1".Unlock=true
    check "the save is set at $3" test $? -eq 0
}
same_as_shipped() {  # same_as_shipped TOOL SHIPPED_FOLDER OUT: every file the tool wrote into OUT is shipped unchanged
    local tool="$1" shipped="$2" out="$3" n=0 f
    for f in "$out"/*; do
        n=$((n + 1))
        if ! cmp -s "$f" "$shipped/$(basename "$f")"; then
            echo "$tool: $shipped/$(basename "$f") is not what the tool makes now; run $tool and commit the result"
            return 1
        fi
    done
    [ "$n" -gt 0 ] || { echo "$tool wrote nothing"; return 1; }
}
