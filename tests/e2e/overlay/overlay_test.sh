#!/bin/bash
# Runs the runner with -debug on overlay.unx under a private Xvfb and reads
# the window back from the X server: the overlay's menu bar (the GUI's dark
# style, 0.14 grey: 242424) covers the top rows of the room's colour while
# it is shown, and the rows are the room's colour again once the game hides
# it; shown again, the bar returns, and the log window opens over the room. A click on the bar reaches the GUI and
# not the game; one below it, or on the hidden bar's rows, reaches the game.
# usage: overlay_test.sh RUNNER GAME READ_PIXEL CLOSE_WINDOW
set -uo pipefail
runner="$1" game="$2" read_pixel="$3" close_window="$4"
. "$(dirname "$0")/../xvfb_env.sh"
xvfb_env_begin overlay

xvfb_start || exit 1
stage_runner "$work" "$runner"
cp "$game" "$work/assets/game.unx"
run_debug_until "ten frames drawn, overlay open 1" "Overlay E2E"

# Room colour 0x3366CC is blue 0x33, green 0x66, red 0xCC.
menu_bar_shown() {
  expect_pixels <<'ROWS'
640 6 242424 menu bar row
1000 14 242424 menu bar row
640 300 CC6633 room below the bar
ROWS
}
menu_bar_gone() {
  expect_pixels <<'ROWS'
640 6 CC6633 top row without the overlay
1000 14 CC6633 top row without the overlay
ROWS
}
# Holds a key until the game has logged a settled picture after the change.
press_until() { # KEY LOG-TEXT
  local seen
  seen="$(grep -c -- "$2" "$out")"
  xdotool keydown "$1"
  for _ in $(seq 100); do
    [ "$(grep -c -- "$2" "$out")" -gt "$seen" ] && break
    sleep 0.05
  done
  xdotool keyup "$1"
  [ "$(grep -c -- "$2" "$out")" -gt "$seen" ] || fail "no settled frame after pressing $1"
}

# Clicks at window y; each is followed by a press on the room (y 400), so
# the game's log tells whether the first one was delivered.
click_at() { # Y
  xdotool mousemove --window "$wid" 640 "$1"; sleep 0.2
  xdotool mousedown 1; sleep 0.1; xdotool mouseup 1; sleep 0.2
  xdotool mousemove --window "$wid" 640 400; sleep 0.2
  xdotool mousedown 1; sleep 0.1; xdotool mouseup 1
  wait_for_log "mouse pressed at y 400" "$pid" 50 0.1 || fail "a click on the room did not reach the game"
}

menu_bar_shown
click_at 10
grep -q "mouse pressed at y 10\$" "$out" && fail "a click on the menu bar reached the game"
click_at 300
grep -q "mouse pressed at y 300\$" "$out" || fail "a click on the room below the bar did not reach the game"
press_until h "settled, overlay open 0"
menu_bar_gone
click_at 11
grep -q "mouse pressed at y 11\$" "$out" || fail "a click on the hidden bar's rows did not reach the game"
press_until s "settled, overlay open 1"
menu_bar_shown
# The log window opens at the GUI's first-use place (60, 60), 500 x 400.
pixel="$("$read_pixel" "$wid" 300 300)"
[ "$pixel" = CC6633 ] || fail "the room at 300 300 is covered before the log window opens: $pixel"
press_until l "settled, overlay open 1"
pixel="$("$read_pixel" "$wid" 300 300)"
[ "$pixel" != CC6633 ] || fail "no log window drawn over the room at 300 300"

close_and_wait
report "overlay test passed"
