#!/bin/bash
# The demo heard: run with a PulseAudio daemon of the test's own and
# recorded from its null sink while the player walks into the post, away,
# and into it again. The music must sound from its start to the end of the
# game, and the recording must hold one bump onset for each "bump" the demo
# logged (one per contact, however long the player pushes).
# usage: demo_audio_test.sh BUILD_DIR SOURCE_DIR
set -uo pipefail
build="$1" source="$2"
. "$source/tests/e2e/xvfb_env.sh"
xvfb_env_begin demo-audio
. "$source/tests/e2e/pulse_env.sh"
xvfb_start || exit 1
pulse_start || exit 1

stage_runner "$work/stage" "$build/Quoxel"
cp "$build/games/demo/game.unx" "$work/stage/assets/game.unx" || exit 1
out="$work/output.log"
pulse_record "$work/demo.wav"
timeout -k 2 120 "$work/stage/Quoxel" -headless >"$out" 2>&1 </dev/null &
pid=$!
wait_for_log "^player x=" "$pid" 400 0.05 || { cat "$out"; echo "FAIL: the demo did not start" >&2; exit 1; }
wid="$(window_titled "Quoxel Demo" 100 0.05)" || exit 1
xdotool windowfocus --sync "$wid"
xdotool keydown Right; sleep 0.6; xdotool keyup Right
sleep 0.3
xdotool keydown Left; sleep 0.2; xdotool keyup Left
sleep 0.3
xdotool keydown Right; sleep 0.6; xdotool keyup Right
sleep 0.5
xdotool keydown Escape; sleep 0.2; xdotool keyup Escape
wait "$pid"; status=$?
pulse_stop_recording

[ "$status" = 0 ] || fail "the demo ended with status $status"
bumps="$(grep -cx "bump" "$out")"
[ "$bumps" -ge 1 ] || fail "the player never bumped into the post"
/usr/bin/python3 "$source/tests/e2e/sound/heard.py" demo "$work/demo.wav" "$bumps" ||
  fail "the recording does not hold the music throughout and $bumps bump onsets"

if [ "$failures" -gt 0 ]; then
  echo "--- runner output" >&2; cat "$out" >&2
  exit 1
fi
echo "demo audio: all checks passed ($bumps bumps)"
