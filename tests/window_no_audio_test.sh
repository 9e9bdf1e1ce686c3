#!/usr/bin/env bash
# A window with no sound output says so in one line and nothing else: no driver noise on stderr.
# Each run points one audio driver at nothing (no PulseAudio server, no ALSA card, SDL's dummy
# driver). A machine where the driver does find a device prints no line, which passes too; the
# dummy driver never has one. Skips when Xvfb or the window build is missing.
set -u
bin="$1"
src="$2"
. "$src/tests/lib/checks.sh"
. "$src/tests/lib/window.sh"
need_tools "window no audio" xvfb-run
scratch window-no-audio

# sound_lines FILE: lines of FILE about sound or from a sound library (the game's own line of
# stored settings is not about the device).
sound_lines() { grep -viE "^Settings: " "$1" | grep -ciE "sound|audio|alsa|pulse|snd_|pcm"; }

for driver in dummy pulseaudio alsa default; do
    env=(SDL_AUDIODRIVER="$driver" PULSE_SERVER="unix:$work/no-such-socket" ALSA_CARD=kinhold-no-such-card)
    [ "$driver" = default ] && env[0]=SDL_AUDIODRIVER=
    env "${env[@]}" timeout 120 xvfb-run -a -s "-screen 0 1280x720x24" "$bin" --content "$src/content" \
        --data-dir "$work/data-$driver" --scene MainMenu --frames 5 > "$work/$driver.out" 2> "$work/$driver.err"
    rc=$?
    skip_without_window "window no audio" "$work/$driver.out"
    check "$driver: the window runs" test $rc -eq 0
    check "$driver: nothing about sound on stderr" test "$(sound_lines "$work/$driver.err")" -eq 0
    said=$(grep -c "^sound: no audio device (.*); playing without sound$" "$work/$driver.out")
    check "$driver: at most one line about sound" test "$(sound_lines "$work/$driver.out")" -le 1
    if [ "$driver" = dummy ]; then check "dummy: says there is no device" test "$said" -eq 1; fi
    if [ $((fail)) -gt 0 ]; then cat "$work/$driver.out" "$work/$driver.err"; fi
done
finish window_no_audio_test
