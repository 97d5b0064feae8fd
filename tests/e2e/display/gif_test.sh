#!/bin/bash
# Runs the runner on gif.unx, which records GIFs from a surface into the
# save area, and reads them with giflib's giftext and with gifsicle: frame
# count, sizes, delays, the looping block, the palettes and the background.
# usage: gif_test.sh RUNNER GAME
set -uo pipefail
runner="$1" game="$2"
. "$(dirname "$0")/../xvfb_env.sh"
xvfb_env_begin display-gif

xvfb_start || exit 1
stage_runner "$work" "$runner"
cp "$game" "$work/assets/game.unx"
out="$work/output"
timeout -k 2 120 "$work/Quoxel" >"$out" 2>&1 </dev/null; status=$?
[ "$status" = 0 ] || fail "the runner ended with status $status"
for line in "fixed frame: 0" "neuquant frame: 0" "offset frame: 0" "saved: 0" "one frame: 0"; do
  grep -qx -- "$line" "$out" || fail "missing in the log: $line"
done

recorded="$(find "$work/home" -name recorded.gif | head -1)"
from_buffer="$(find "$work/home" -name from_buffer.gif | head -1)"
[ -n "$recorded" ] || fail "recorded.gif is not in the save area"
[ -n "$from_buffer" ] || fail "from_buffer.gif is not in the save area"

expect_in() { # TEXT-FILE PATTERN WHAT
  grep -qE -- "$2" "$1" || fail "$3 (no line matching '$2')"
}
if [ -n "$recorded" ]; then
  gifsicle --info "$recorded" >"$work/info" 2>&1 || fail "gifsicle cannot read recorded.gif"
  expect_in "$work/info" "^\* .*recorded\.gif 3 images" "recorded.gif has not 3 frames"
  expect_in "$work/info" "logical screen 64x48" "recorded.gif is not 64 x 48"
  expect_in "$work/info" "global color table \[256\]" "recorded.gif has no 256-colour global palette"
  expect_in "$work/info" "background 3" "the background is not blue's entry 3"
  expect_in "$work/info" "loop forever" "recorded.gif does not loop"
  [ "$(grep -c 'local color table \[256\]' "$work/info")" = 1 ] ||
    fail "not exactly the NeuQuant frame has a palette of its own"
  delays="$(grep -oE 'delay [0-9.]+s' "$work/info" | tr '\n' ' ')"
  [ "$delays" = "delay 0.10s delay 0.25s delay 3.00s " ] || fail "delays are '$delays'"
  giftext "$recorded" >"$work/text" 2>&1 || fail "giftext cannot read recorded.gif"
  expect_in "$work/text" "Screen Size - Width = 64, Height = 48" "giftext: wrong screen size"
  [ "$(grep -c '^Image #' "$work/text")" = 3 ] || fail "giftext does not see 3 images"
  [ "$(grep -c 'application block (Ext Code = 255' "$work/text")" = 3 ] ||
    fail "not every frame has the looping block"
  [ "$(grep -ao 'NETSCAPE2.0' "$recorded" | wc -l)" = 3 ] || fail "not every application block is NETSCAPE2.0"
  [ "$(grep -c 'Image Has Color Map' "$work/text")" = 1 ] || fail "giftext does not see one frame palette"
fi
if [ -n "$from_buffer" ]; then
  gifsicle --info "$from_buffer" >"$work/info2" 2>&1 || fail "gifsicle cannot read from_buffer.gif"
  expect_in "$work/info2" "1 image" "from_buffer.gif has not 1 frame"
  expect_in "$work/info2" "logical screen 32x16" "from_buffer.gif is not 32 x 16"
  expect_in "$work/info2" "delay 0.04s" "from_buffer.gif's delay is not 4 hundredths"
fi
if [ "$failures" -gt 0 ]; then
  echo "--- runner output"; cat "$out"
  for f in "$work/info" "$work/text" "$work/info2"; do [ -f "$f" ] && { echo "--- $f"; cat "$f"; }; done
  exit 1
fi
echo "display gif test passed"
