#!/bin/bash
# Games with sounds, heard through a PulseAudio daemon of the test's own (a
# float 48 kHz stereo null sink "out" as the default output) and recorded
# from its monitor: what the games print is checked line by line with
# grep -x, the recording with numpy.
#   tone        one kind-80 line per play (was_stopped 0); the recording
#               peaks at 440 Hz with each channel 3.01 dB below the tone
#   two_voices  two voices ending in one frame give two kind-80 lines
#   group       a group-1 sound plays after the group's kind-72 line
#   noaudio     with -noaudio: play gives -1, one "unavailable" status line
# usage: sound_games.sh GAMEBUILD RUNNER
set -uo pipefail
gamebuild="$1" runner="$2"
here="$(cd "$(dirname "$0")" && pwd)"
. "$here/../xvfb_env.sh"
xvfb_env_begin sound
. "$here/../pulse_env.sh"
xvfb_start || exit 1

pulse_start || exit 1

# A 0.5 s 440 Hz sine at half of full scale, 16-bit mono.
sox -n -r 48000 -c 1 -b 16 "$work/tone.wav" synth 0.5 sine 440 vol 0.5 || exit 1

# Runs one game (built from GAME beside the tone) until it ends; its output in $work/NAME.log.
run_game() {
  local name="$1"; shift
  local stage="$work/stage-$name"
  stage_runner "$stage" "$runner"
  cp "$here/$name.game" "$work/$name.game"
  "$gamebuild" "$work/$name.game" -o "$stage/assets/game.unx" || { fail "$name: gamebuild failed"; return; }
  (cd "$stage" && timeout -k 2 30 ./Quoxel -headless "$@" >"$work/$name.log" 2>&1 </dev/null)
  local status=$?
  [ "$status" = 0 ] || fail "$name: exit status $status"
}

expect_line() {  # NAME LINE [COUNT]
  local count
  count="$(grep -cx -- "$2" "$work/$1.log")"
  [ "$count" = "${3:-1}" ] || fail "$1: \"$2\" printed $count times, not ${3:-1}"
}

pulse_record "$work/tone-rec.wav"
run_game tone
pulse_stop_recording
expect_line tone "system audio_system_status available"
expect_line tone "played 400001"
expect_line tone "ended 400001 0 0"
/usr/bin/python3 "$here/heard.py" tone "$work/tone-rec.wav" 440 0.5 0.5 || fail "tone: the recording does not hold the tone"

run_game two_voices
expect_line two_voices "ended 400001"
expect_line two_voices "ended 400002"

run_game group
expect_line group "load requested 1"
expect_line group "loaded audiogroup_load 1"
expect_line group "played 400001"
expect_line group "ended 0"
loaded="$(grep -nx "loaded audiogroup_load 1" "$work/group.log" | cut -d: -f1)"
played="$(grep -nx "played 400001" "$work/group.log" | cut -d: -f1)"
[ -n "$loaded" ] && [ -n "$played" ] && [ "$loaded" -lt "$played" ] || fail "group: the sound played before its group's event"

run_game noaudio -noaudio
expect_line noaudio "played -1"
expect_line noaudio "system unavailable"
expect_line noaudio "audio_stop_music :: deprecated function"
expect_line noaudio "ended" 0

if [ "$failures" -gt 0 ]; then
  for log in "$work"/*.log; do echo "--- $log"; cat "$log"; done
  exit 1
fi
echo "sound games: all checks passed"
