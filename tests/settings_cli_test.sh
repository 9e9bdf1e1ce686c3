#!/usr/bin/env bash
# Settings survive a restart: sound turned off in the main menu's settings is still off when the game
# starts again on the same data folder (the HUD's switch shows it off), and the HUD's switch turning it
# back on is kept for the next start too.
set -u
bin="$1"
src="$2"
. "$src/tests/lib/checks.sh"
scratch settings

run() {  # run LOG [ARGS...]
    local log="$1"; shift
    "$bin" --headless --content "$src/content" --data-dir "$work/data" "$@" > "$work/$log" 2>&1
}
on="Settings: sound on 1, music on 0.7, text Normal, camera turn 1"
off="Settings: sound off 1, music on 0.7, text Normal, camera turn 1"

run mute.log --input "$src/tests/scenarios/settings/mute_in_menu.json"
check "the muting run exits 0" test $? -eq 0
check "a fresh start has the default settings" has_line "$work/mute.log" "$on"
check "the settings window opens" has_line "$work/mute.log" "probe MenuCanvas/SettingsPanel/Window active=true position=(0.000, 0.000, 0.000)"
check "Back closes it" has_line "$work/mute.log" "probe MenuCanvas/SettingsPanel/Window active=false position=(0.000, 0.000, 0.000)"

run unmute.log --input "$src/tests/scenarios/settings/unmute_in_level0.json"
check "the second run exits 0" test $? -eq 0
check "the second start finds the sound off" has_line "$work/unmute.log" "$off"
check "and never on" test "$(grep -cxF "$on" "$work/unmute.log")" -eq 0
check "the HUD's switch shows it off" has_line "$work/unmute.log" "probe HUD/Sound/SoundOn active=true position=(0.000, 0.000, 0.000)"
check "its sound-off button is hidden" has_line "$work/unmute.log" "probe HUD/Sound/SoundOff active=false position=(0.000, 0.000, 0.000)"

run again.log --frames 400
check "the third run exits 0" test $? -eq 0
check "the HUD's switch turned the sound back on for good" has_line "$work/again.log" "$on"

finish settings
