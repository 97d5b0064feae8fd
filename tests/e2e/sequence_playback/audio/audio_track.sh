#!/bin/bash
# An audio track heard through a PulseAudio daemon of the test's own and
# recorded from its null sink: the part of the sweep the recording starts
# with, found by cross-correlation (start_offset.py), must be the offset
# the head gives (audio_track.game).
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
pulse_record "$work/recording.wav"
(cd "$stage" && timeout -k 2 30 ./Quoxel -headless >"$work/game.log" 2>&1 </dev/null)
status=$?
pulse_stop_recording
[ "$status" = 0 ] || fail "exit status $status"
grep -qx "head after the first update 30.50" "$work/game.log" || fail "the head did not stand at 30.5 after the first update"
/usr/bin/python3 "$here/start_offset.py" "$work/sweep.wav" "$work/recording.wav" 1.0167 0.02 ||
  fail "the sound did not start where the head is"
if [ "$failures" -gt 0 ]; then
  cat "$work/game.log"
  exit 1
fi
echo "sequence audio track: all checks passed"
