#!/bin/bash
# Runs the runner with -debug on buttons.unx under a private Xvfb. The
# game's view "Buttons" (at 100, 100, its section open) holds two buttons,
# a sprite frame shown 64 x 64 and a sprite button. A press queues the
# button's script for the next async pass, which calls it once with the
# number 0; once "Press" has run, the reference of "Second" reads a text
# and the button is disabled, so a click on it calls nothing. The sprite
# button steps the shown frame: red, then green, then red again (frame 2
# of 2 wraps to 0), read back from the X server. The menu bar and the view
# are compared with reference pictures; a dragged view is placed there
# again by a second run.
# usage: buttons_test.sh RUNNER GAME READ_PIXEL CLOSE_WINDOW
set -uo pipefail
runner="$1" game="$2" read_pixel="$3" close_window="$4"
. "$(dirname "$0")/../xvfb_env.sh"
xvfb_env_begin buttons

xvfb_start || exit 1
stage_runner "$work" "$runner"
cp "$game" "$work/assets/game.unx"
run_debug_until "ten frames drawn" "Buttons E2E"
sleep 0.3

click() { # X Y (window)
  xdotool mousemove --window "$wid" "$1" "$2"; sleep 0.2
  xdotool mousedown 1; sleep 0.1; xdotool mouseup 1; sleep 0.2
}
# The frame image fills (308, 226) to (372, 290); the sprite button's image
# lies around (136, 308).
frame_x=340 frame_y=258

# The menu bar's rows and the view, before anything is clicked, match the
# references (looked over by eye once) within ImageMagick's 5 % fuzz.
refs="$(dirname "$0")"
import -window "$wid" "$work/shot.png"
matches_reference() { # GEOMETRY REFERENCE WHAT
  local differing
  convert "$work/shot.png" -crop "$1" +repage "$work/part.png"
  differing="$(compare -metric AE -fuzz 5% "$refs/$2" "$work/part.png" null: 2>&1)"
  [ "${differing%%.*}" -le 200 ] 2>/dev/null || fail "$3 differs from $2 in $differing pixels"
}
matches_reference 1280x19+0+0 ref_menu_bar.png "the menu bar"
matches_reference 400x400+100+100 ref_buttons_view.png "the Buttons view"

expect_pixel "$frame_x" "$frame_y" FF0000 "frame 0 of the sprite"
expect_pixel 136 308 FF0000 "the sprite button's image of frame 0"

click 183 193
wait_for_log '^second pressed$' "$pid" 50 0.1 || fail "a click on Second did not call its script"
click 183 164
wait_for_log '^pressed at frame [0-9]* with 0$' "$pid" 50 0.1 || fail "a click on Press did not call its script with 0"
# Second's reference now reads a text: the button is disabled.
sleep 0.3
click 183 193
sleep 0.5
[ "$(grep -c '^second pressed$' "$out")" = 1 ] || fail "the disabled Second still called its script"
[ "$(grep -c '^pressed at frame' "$out")" = 1 ] || fail "one press of Press called its script more than once"

click 136 308
wait_for_log '^picked frame 1$' "$pid" 50 0.1 || fail "a click on the sprite button did not call its script"
sleep 0.3
expect_pixel "$frame_x" "$frame_y" 00FF00 "frame 1 of the sprite"
click 136 308
wait_for_log '^picked frame 2$' "$pid" 50 0.1 || fail "a second click on the sprite button did not call its script"
sleep 0.3
expect_pixel "$frame_x" "$frame_y" FF0000 "frame 2 of 2, wrapped to frame 0"

# The view dragged by its title bar to the right is written to the save
# area's window-places file once the GUI saves its settings, and a second
# run opens it where it was left.
places="$HOME/.config/ButtonsE2E/imgui.ini"
xdotool mousemove --window "$wid" 200 110; sleep 0.2
xdotool mousedown 1; sleep 0.1
for x in 300 400 500 600 700; do xdotool mousemove --window "$wid" "$x" 110; sleep 0.1; done
xdotool mouseup 1; sleep 0.2
for _ in $(seq 100); do grep -q '^\[Window\]\[Buttons\]' "$places" 2>/dev/null && break; sleep 0.1; done
grep -A1 '^\[Window\]\[Buttons\]' "$places" 2>/dev/null | grep -q '^Pos=600,100$' ||
  fail "the dragged view's place was not written: $(cat "$places" 2>/dev/null)"
ls -a "$(dirname "$places")" | grep -q '\.tmp$' && fail "a temporary file was left beside the places file"
close_and_wait

run_debug_until "ten frames drawn" "Buttons E2E"
sleep 0.5
expect_pixel 183 164 CC6633 "the room where the view was first"
pixel="$("$read_pixel" "$wid" 683 164)"
[ "$pixel" != CC6633 ] || fail "the second run did not open the view where it was left"
close_and_wait
report "buttons test passed"
