#!/bin/bash
# Runs pad.game under Xvfb with the fake kernel preloaded: the test pad is
# found at start-up with the mapping of the gamecontrollerdb.txt beside the
# game, its presses, stick and d-pad reach the game, unplugging it posts
# exactly one loss, plugging it back is noticed within 33 frames, and the
# restarted game is told of the pad again.
# usage: pad_test.sh GAMEBUILD RUNNER PRELOAD
set -uo pipefail
gamebuild="$1" runner="$2" preload="$(realpath "$3")"
here="$(dirname "$0")"
. "$here/../xvfb_env.sh"
xvfb_env_begin gamepad
xvfb_start || exit 1
stage_runner "$work" "$runner"
"$gamebuild" "$here/pad.game" -o "$work/assets/game.unx" || exit 1
cp "$here/gamecontrollerdb.txt" "$work/assets/"
devices="$work/home/.config/PadGame"
mkdir -p "$devices"
cp "$here/event0.evemu" "$here/event0.script" "$devices/"
out="$work/output"
(cd "$work" && QX_FAKE_EVDEV_DIR="$devices" LD_PRELOAD="$preload" timeout -k 2 60 ./Quoxel -headless \
  >"$out" 2>&1 </dev/null) || fail "the game did not end by itself"
expect() { grep -qxF -- "$1" "$out" || fail "missing in the log: $1"; }
count() { grep -cxF -- "$1" "$out"; }

expect "looks like a joystick with guid : 03000000341200007856000011010000"
expect "description: Quoxel Test Pad (file)"
expect "buttons: 28"
expect "d-pad up at rest: 0"
expect "A pressed"
expect "left stick x: 100%"
expect "A released"
expect "d-pad up pressed"
expect "unplugging"
[ "$(count "async 75: gamepad lost 0")" = 1 ] || fail "not exactly one loss"
[ "$(count "async 75: gamepad discovered 0")" = 3 ] || fail "not discovered at start, after the replug and after the restart"
back="$(sed -n 's/^back after \([0-9]*\) frames$/\1/p' "$out")"
[ -n "$back" ] && [ "$back" -le 33 ] || fail "the replugged pad took '$back' frames to come back"
grep -q "timed out" "$out" && fail "the game timed out"
if [ "$failures" -gt 0 ]; then cat "$out"; exit 1; fi
echo "the pad connected, pressed, moved, vanished once, came back after $back frames and was reported after the restart"
