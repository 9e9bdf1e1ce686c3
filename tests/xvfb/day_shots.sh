#!/usr/bin/env bash
# Window screenshots of every day at its start and at its main mechanic, played by the days' headless input scripts, at
# a landscape and a portrait phone size: for looking at, not a test.
# Usage: tests/xvfb/day_shots.sh BUILD/kinhold OUTDIR [NAME...]   (names from the table below; default all)
set -u
bin="$1"
out="$2"
shift 2
src="$(cd "$(dirname "$0")/../.." && pwd)"
mkdir -p "$out"
# name day scene script frame [extra args]; day "fresh" plays from an empty data folder, as the script's test does
shots=(
    "d0_start 0 Splash flow/splash_to_level1 800"
    "d0_talk 0 Splash flow/splash_to_level1 1020"
    "d1_start fresh LevelSelection day1/off_to_school 640"
    "d1_brush fresh LevelSelection day1/off_to_school 990"
    "d1_car fresh LevelSelection day1/off_to_school 2160"
    "d2_start 2 City city/day2_errands 90"
    "d2_drive 2 City city/day2_errands 420"
    "d3_start fresh LevelSelection office/first_day_at_work 300"
    "d3_typing fresh LevelSelection office/first_day_at_work 2400"
    "d3_stretch fresh LevelSelection office/first_day_at_work 3300"
    "d4_start 4 Office office/big_meeting 90"
    "d4_pushups 4 Office office/big_meeting 1620"
    "d5_start 5 Home homedays/garden_day 90"
    "d5_letters 5 Home homedays/garden_day 420"
    "d5_pictures 5 Home homedays/garden_day 2150"
    "d5_questions 5 Home homedays/garden_day 3320"
    "d5_puzzle 5 Home homedays/garden_day 4500"
    "d6_start 6 Home homedays/family_dinner 90"
    "d6_vegetables 6 Home homedays/family_dinner 420"
    "d6_sums 6 Home homedays/family_dinner 2480"
    "d7_start 7 Home homedays/movie_night 90 --seed 3"
    "d7_truefalse 7 Home homedays/movie_night 800 --seed 3"
    "d7_things 7 Home homedays/movie_night 2500 --seed 3"
    "d8_start 8 City park/day8_park 90"
    "d8_swing 8 City park/day8_park 1800"
    "d9_start 9 ShopingMall mall/day9_shopping 90"
    "d9_price 9 ShopingMall mall/day9_shopping 1000"
    "d9_owned 9 ShopingMall mall/day9_shopping 1060"
    "d9_hat 9 ShopingMall mall/day9_shopping 1320"
    "d10_start 10 City night/day10_night_drive 90"
    "d10_drive 10 City night/day10_night_drive 1080"
    "d10_gift 10 City night/day10_night_drive 1860"
    "d10_ending 10 City night/day10_night_drive 2820"
)
for row in "${shots[@]}"; do
    read -r name day scene script frame extra <<< "$row"
    if [ $# -gt 0 ] && [[ " $* " != *" $name "* ]]; then continue; fi
    for size in ${SIZES:-1280x720 720x1280}; do
        data=$(mktemp -d)
        if [ "$day" != fresh ]; then
            open=()
            for ((i = 1; i <= day; i++)); do open+=("m_LevelsData.$i.Unlock=true"); done
            python3 "$src/tests/lib/save_edit.py" "$src/tests/fuzz/corpus/save_file/default.sav" "$data/Kinhold.Data" \
                Activity="$day" UnlockActivity="$day" m_PlayerData.PlayerCoins=700 "${open[@]}"
        fi
        # shellcheck disable=SC2086
        timeout 300 xvfb-run -a -s "-screen 0 ${size}x24" "$bin" --mobile --window-size "$size" --content "$src/content" \
            --data-dir "$data" --scene "$scene" --input "$src/tests/scenarios/$script.json" --frames "$frame" \
            --screenshot "$out/${name}_${size}.png" $extra > "$out/${name}_${size}.log" 2>&1
        echo "$name $size: exit $?"
        rm -rf "$data"
    done
done
