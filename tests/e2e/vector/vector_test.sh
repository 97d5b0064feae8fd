#!/bin/bash
# Runs the runner on vector.unx under a private Xvfb, waits until ten frames
# are drawn, reads each vector sprite's pixels back from the window and
# closes it.
# usage: vector_test.sh RUNNER GAME READ_PIXEL CLOSE_WINDOW
set -uo pipefail
runner="$1" game="$2" read_pixel="$3" close_window="$4"
here="$(cd "$(dirname "$0")" && pwd)"
. "$here/../xvfb_env.sh"
xvfb_env_begin vector

xvfb_start || exit 1
stage_runner "$work" "$runner"
cp "$game" "$work/assets/game.unx"
run_until_ten_frames
wid="$(window_titled "Vector Sprites" 1 0)" || { cat "$out"; kill "$pid"; exit 1; }
# near X Y RRGGBB TOLERANCE WHAT: every channel within the tolerance.
near() {
  local x="$1" y="$2" want="$3" tolerance="$4" what="$5" pixel k a b
  pixel="$("$read_pixel" "$wid" "$x" "$y")"
  for k in 0 2 4; do
    a=$((16#${pixel:$k:2})) b=$((16#${want:$k:2}))
    if [ $((a > b ? a - b : b - a)) -gt "$tolerance" ]; then
      fail "$what: pixel at $x $y is $pixel, not $want (within $tolerance)"
      return
    fi
  done
}
# A white draw colour of alpha 1 on full red: (255 x 255) >> 8 = 254 of red
# and of alpha, blended over black: 254 x 254 / 255 = 253.
near 16 16 FD0000 1 "solid fill"
near 33 16 000000 0 "solid fill, past its edge"
# Linear: red at the left end, blue at the right, half way between in the middle.
near 41 16 F00010 16 "linear gradient, left end"
near 70 16 1000F0 16 "linear gradient, right end"
near 56 16 7F007F 16 "linear gradient, middle"
# Radial: red at the centre, blue from 16 pixels out (the corners clamp).
near 96 16 FD0000 32 "radial gradient, centre (the ramp filtered near its middle texel)"
near 81 1 0000FE 8 "radial gradient, corner"
# The green square shows only where the mask covered it (the top-left
# quarter); the red one after the mask's depth is not clipped.
near 125 5 00FD00 1 "clipped square inside the mask"
near 145 5 000000 0 "clipped square outside the mask"
near 125 25 000000 0 "clipped square outside the mask, lower left"
near 145 25 FD0000 1 "unclipped square after the mask"
# The right edge at 32.25: pixel 32's centre lies in the fringe only with
# anti-aliasing on (level 0.5: half way out, half the alpha).
near 16 56 FDFDFD 1 "white square"
near 32 56 000000 0 "no fringe with anti-aliasing off"
near 112 56 7F7F7F 40 "fringe at level 0.5"
near 114 56 000000 0 "past the fringe"
"$close_window" "$wid"
wait "$pid"; status=$?
[ "$status" = 0 ] || fail "the runner ended with status $status"
if [ "$failures" -gt 0 ]; then
  echo "--- runner output"; cat "$out"
  exit 1
fi
echo "vector sprites: all checks passed"
