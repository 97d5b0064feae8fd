#!/bin/bash
# An audio track heard through a PulseAudio daemon of the test's own and
# recorded from its null sink: the part of the sweep the recording starts
# with, found by cross-correlation (start_offset.py), must be the offset
# the head gives (audio_track.game), forwards and, mirrored, backwards.
# usage: audio_track.sh GAMEBUILD RUNNER
set -uo pipefail
gamebuild="$1" runner="$2"
here="$(cd "$(dirname "$0")" && pwd)"
. "$here/../../xvfb_env.sh"
xvfb_env_begin sequence_audio
. "$here/../../pulse_env.sh"
xvfb_start || exit 1
pulse_start || exit 1

# Three seconds of a sine sweeping 200 Hz to 2 kHz: every moment of it sounds
# different, so where a piece of it lies is unambiguous.
sox -n -r 48000 -c 1 -b 16 "$work/sweep.wav" synth 3 sine 200-2000 vol 0.5 || exit 1

stage="$work/stage"
stage_runner "$stage" "$runner"
cp "$here/audio_track.game" "$work/audio_track.game"
"$gamebuild" "$work/audio_track.game" -o "$stage/assets/game.unx" || { echo "FAIL: gamebuild failed"; exit 1; }

# Runs the game once and checks its head and where its sound started.
#   listen NAME REVERSED HEAD OFFSET
listen() {
  local name="$1" reversed="$2" head="$3" offset="$4"
  pulse_record "$work/$name.wav"
  (cd "$stage" && QX_SEQ_REVERSED="$reversed" timeout -k 2 30 ./Quoxel -headless >"$work/$name.log" 2>&1 </dev/null)
  local status=$?
  pulse_stop_recording
  [ "$status" = 0 ] || fail "$name: exit status $status"
  grep -qx "head after the first update $head" "$work/$name.log" ||
    fail "$name: the head did not stand at $head after the first update"
  /usr/bin/python3 "$here/start_offset.py" "$work/sweep.wav" "$work/$name.wav" "$offset" 0.02 ||
    fail "$name: the sound did not start where the head is"
}

listen forwards 0 30.50 1.0167
listen backwards 1 59.50 0.9833
if [ "$failures" -gt 0 ]; then
  cat "$work"/*.log
  exit 1
fi
echo "sequence audio track: all checks passed"
