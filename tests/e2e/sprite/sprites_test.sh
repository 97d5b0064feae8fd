#!/bin/bash
# Runs the runner on sprites.unx under a private Xvfb with the external page
# files beside the game, waits until ten frames are drawn, reads the pixels
# of each sprite back from the window and closes it.
# usage: sprites_test.sh RUNNER GAME READ_PIXEL CLOSE_WINDOW
set -uo pipefail
runner="$1" game="$2" read_pixel="$3" close_window="$4"
here="$(cd "$(dirname "$0")" && pwd)"
. "$here/../xvfb_env.sh"
xvfb_env_begin sprites

xvfb_start || exit 1
stage_runner "$work" "$runner"
cp "$game" "$work/assets/game.unx"
# Page 1 is an external page file; page 2 is page 0 of the dynamic group
# "grp" whose files end in ".png"; page 3's file is missing.
cp "$here/green.png" "$work/assets/texture_1.zztex"
cp "$here/blue.png" "$work/assets/grp_0.png"
run_until_ten_frames
wid="$(window_titled "Sprite Pages" 1 0)" || { cat "$out"; kill "$pid"; exit 1; }
expect_pixel 3 3 FF0000 "sprite on the embedded page"
expect_pixel 19 3 00FF00 "sprite on the external page"
expect_pixel 35 3 0000FF "sprite on the group's page"
expect_pixel 51 3 000000 "sprite whose page file is missing"
expect_pixel 71 12 FF0000 "draw_sprite_ext scaled by 2"
expect_pixel 79 15 FF0000 "draw_sprite_ext scaled by 2, last pixel"
expect_pixel 80 16 000000 "draw_sprite_ext scaled by 2, beyond it"
close_and_wait
grep -qF "Error attempting to draw sprite (9) spr_missing" "$out" ||
  fail "the sprite whose page is missing was not reported"
report "sprite pages: all checks passed"
