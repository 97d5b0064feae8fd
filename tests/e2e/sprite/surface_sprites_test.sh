#!/bin/bash
# Runs the runner on surface_sprites.unx under a private Xvfb, waits until ten
# frames are drawn, reads the sprites made from a surface back from the
# window and closes it.
# usage: surface_sprites_test.sh RUNNER GAME READ_PIXEL CLOSE_WINDOW
set -uo pipefail
runner="$1" game="$2" read_pixel="$3" close_window="$4"
here="$(cd "$(dirname "$0")" && pwd)"
. "$here/../xvfb_env.sh"
xvfb_env_begin surface_sprites

xvfb_start || exit 1
stage_runner "$work" "$runner"
cp "$game" "$work/assets/game.unx"
run_until_ten_frames
wid="$(window_titled "Surface Sprites" 1 0)" || { cat "$out"; kill "$pid"; exit 1; }
RED=FF0000 BLUE=0000FF GREEN=00FF00 WHITE=FFFFFF NONE=000000
expect_pixel 3 3 $RED "frame 0, left half"
expect_pixel 12 4 $BLUE "frame 0, right half"
expect_pixel 17 4 $NONE "frame 0 ends at 16"
expect_pixel 26 12 $RED "frame 0 twice its size, left half"
expect_pixel 46 12 $BLUE "frame 0 twice its size, right half (36 to 52)"
expect_pixel 54 4 $NONE "the scaled frame ends at 52"
expect_pixel 62 2 $GREEN "frame 1 stretched, left half"
expect_pixel 62 6 $GREEN "frame 1 stretched, lower rows"
expect_pixel 70 4 $WHITE "frame 1 stretched, right half"
expect_pixel 3 27 $NONE "keyed out, the red half"
expect_pixel 12 28 $BLUE "keyed out, the blue half"
close_and_wait
report "surface sprites: all checks passed"
