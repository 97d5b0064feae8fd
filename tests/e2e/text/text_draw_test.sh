#!/bin/bash
# Runs the runner on draw.unx under a private Xvfb with DejaVu Sans in its
# bundle, waits until ten frames are drawn, reads pixels of the window back
# and closes it.
# usage: text_draw_test.sh RUNNER GAME READ_PIXEL CLOSE_WINDOW
set -uo pipefail
runner="$1" game="$2" read_pixel="$3" close_window="$4"
. "$(dirname "$0")/../xvfb_env.sh"
xvfb_env_begin text

xvfb_start || exit 1
stage_runner "$work" "$runner"
cp "$game" "$work/assets/game.unx"
cp /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf "$work/assets/dejavusans.ttf" || exit 1
run_until_ten_frames
wid="$(window_titled "Text Draw" 1 0)" || { cat "$out"; kill "$pid"; exit 1; }
pixel() { "$read_pixel" "$wid" "$1" "$2"; }
# x y expected (RRGGBB) why
expect_pixels <<'POINTS'
9 9 FFFFFF game font: top-left of A's box
18 16 FFFFFF game font: bottom-right of the kerned V's box
19 12 000000 game font: right of the kerned V
8 12 000000 game font: left of A
11 32 FF0000 draw_text_colour in red
119 55 FFFFFF rotated A: its box runs upward
126 60 FFFFFF rotated A: bottom-right of the box
118 57 000000 rotated A: left of the box
33 62 FFFFFF centred AV: left edge
42 62 FFFFFF centred AV: right edge
43 62 000000 centred AV: right of it
32 62 000000 centred AV: left of it
40 14 FFFFFF default font: H, top row, left stroke
46 14 FFFFFF default font: H, top row, right stroke
43 14 000000 default font: H, top row, between the strokes
POINTS
stem=0
for x in $(seq 80 95); do
  [ "$(pixel "$x" 30)" = "FFFFFF" ] && stem=1
done
[ "$stem" = 1 ] || fail "no white stem of DejaVu's l on row 30 between x 80 and 95"
[ "$(pixel 110 30)" = "000000" ] || fail "DejaVu's l reaches x 110"
close_and_wait
report "all pixels as expected"
