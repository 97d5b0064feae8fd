#!/bin/bash
# Runs the runner on nineslice.unx under a private Xvfb, waits until ten
# frames are drawn, reads the cells of each nine-slice draw back from the
# window and closes it.
# usage: nineslice_test.sh RUNNER GAME READ_PIXEL CLOSE_WINDOW
set -uo pipefail
runner="$1" game="$2" read_pixel="$3" close_window="$4"
here="$(cd "$(dirname "$0")" && pwd)"
. "$here/../xvfb_env.sh"
xvfb_env_begin nineslice

xvfb_start || exit 1
stage_runner "$work" "$runner"
cp "$game" "$work/assets/game.unx"
run_until_ten_frames
wid="$(window_titled "Nine Slice" 1 0)" || { cat "$out"; kill "$pid"; exit 1; }
RED=FF0000 GREEN=00FF00 BLUE=0000FF YELLOW=FFFF00 NONE=000000
# check X0 Y0 DX DY COLOUR WHAT: the pixel at (X0 + DX, Y0 + DY).
check() { expect_pixel $(($1 + $3)) $(($2 + $4)) "$5" "$6"; }
# Stretched: corners 8 x 8, edges and centre stretched (the centre's blue
# half spans 8..50 of the 100 pixels, its yellow half 50..92).
check 0 0 2 2 $RED "stretched, top-left corner"
check 0 0 97 47 $RED "stretched, bottom-right corner"
check 0 0 50 3 $GREEN "stretched, top edge"
check 0 0 3 25 $GREEN "stretched, left edge"
check 0 0 20 20 $BLUE "stretched, centre's left half"
check 0 0 70 30 $YELLOW "stretched, centre's right half"
check 0 0 102 20 $NONE "stretched, past the drawn width"
# Repeated: 16-pixel tiles from 8 on.
check 110 0 12 20 $BLUE "repeat, first tile"
check 110 0 20 20 $YELLOW "repeat, first tile's right half"
check 110 0 28 20 $BLUE "repeat, second tile"
check 110 0 90 36 $BLUE "repeat, last tile cut at the edge (88..92)"
check 110 0 97 47 $RED "repeat, corner"
# Mirrored: every second tile flipped.
check 0 60 12 20 $BLUE "mirror, first tile"
check 0 60 28 20 $YELLOW "mirror, second tile flipped"
check 0 60 36 20 $BLUE "mirror, second tile's right half"
check 0 60 44 20 $BLUE "mirror, third tile"
# Once: one copy at natural size, nothing after it.
check 110 60 12 20 $BLUE "once, the copy"
check 110 60 20 20 $YELLOW "once, the copy's right half"
check 110 60 40 20 $NONE "once, past the copy"
check 110 60 50 3 $GREEN "once, the top edge still stretched"
# Hidden centre: the rest still drawn.
check 0 120 20 20 $NONE "hide, the centre"
check 0 120 2 2 $RED "hide, corner"
check 0 120 3 25 $GREEN "hide, left edge"
# Narrower than the margins: 5 pixels of the left column only.
check 110 120 2 2 $RED "narrow, top-left corner's first pixels"
check 110 120 2 25 $GREEN "narrow, left edge"
check 110 120 2 47 $RED "narrow, bottom-left corner"
check 110 120 7 25 $NONE "narrow, past its width"
close_and_wait
report "nine-slice: all checks passed"
