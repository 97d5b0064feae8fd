#!/bin/bash
# End-to-end tests of the X11 window layer under a private Xvfb.
# usage: window_test.sh BUILD_DIR CASE
set -uo pipefail
build="$1"; case_name="$2"
here="$(cd "$(dirname "$0")" && pwd)"
harness="$build/tests/e2e/window/window_harness"
close_window="$build/tests/e2e/window/close_window"
. "$here/../xvfb_env.sh"

xvfb_env_begin window
out="$work/output.log"
expect_line() { grep -qF -- "$1" "$out" || fail "missing in the output: $1"; }

# Starts the harness in the background (in $work, so that assets/ there is
# its bundle) and waits for its window to be ready.
harness_pid=""
start_harness() {
  (cd "$work" && exec timeout 150 "$harness" "$@") >"$out" 2>&1 &
  harness_pid=$!
  wait_for_log "window ready" "$harness_pid" 300 0.1 && return 0
  cat "$out"; fail "the harness did not open its window"; return 1
}
# Waits for the harness to end; sets harness_status.
finish_harness() {
  wait "$harness_pid"; harness_status=$?
}
# The id of the window with that exact title; the test ends when there is none.
window_named() {
  window_titled "$1" 100 0.1 && return 0
  cat "$out" >&2; kill "$harness_pid" 2>/dev/null; exit 1
}
# Waits until the output holds one more line starting with $1 than $2 lines.
wait_for_more() {
  for _ in $(seq 400); do
    [ "$(grep -c -- "^$1" "$out")" -gt "$2" ] && return 0
    sleep 0.05
  done
  fail "never printed: $1"
}
# Holds a key until the harness has seen its key code go down (each edge in a
# frame of its own), then lets go and waits for the release.
press() { # keys key-code
  local before
  before="$(grep -c -- "^key pressed $2\$" "$out")"
  xdotool keydown "$1"; wait_for_more "key pressed $2\$" "$before"
  before="$(grep -c -- "^key released $2\$" "$out")"
  xdotool keyup "$1"; wait_for_more "key released $2\$" "$before"
}
click_at() { # window x y button runner-button
  local before
  xdotool mousemove --window "$1" "$2" "$3"; sleep 0.1
  before="$(grep -c -- "^button pressed $5 " "$out")"
  xdotool mousedown "$4"; wait_for_more "button pressed $5 " "$before"
  before="$(grep -c -- "^button released $5\$" "$out")"
  xdotool mouseup "$4"; wait_for_more "button released $5\$" "$before"
}
click_dialog() { # window x y
  xdotool mousemove --window "$1" "$2" "$3"; sleep 0.1
  xdotool mousedown 1; sleep 0.15; xdotool mouseup 1
}

case "$case_name" in
window)
  # The window is clamped to the display, titled and closable; the
  # start-up log shows the visual, GLX version and swap control checks.
  xvfb_start || exit 1
  start_harness window 1920 1080 || exit 1
  wid="$(window_named "Made with Quoxel")" || exit 1
  info="$(xwininfo -id "$wid")"
  grep -q "Width: 1280" <<<"$info" || fail "window width is not the display's 1280"
  grep -q "Height: 1024" <<<"$info" || fail "window height is not the display's 1024"
  grep -q "Map State: IsViewable" <<<"$info" || fail "window not mapped"
  xprop -id "$wid" WM_PROTOCOLS | grep -q WM_DELETE_WINDOW || fail "no WM_DELETE_WINDOW protocol"
  xprop -id "$wid" WM_NORMAL_HINTS | grep -q "maximum size: 1280 by 1024" || fail "size not fixed"
  "$close_window" "$wid"
  finish_harness
  [ "$harness_status" = 0 ] || fail "exit status $harness_status after the close message"
  for line in "display=" "Display Size(Pixels): 1280,1024" "CreateDesktopWindow 1280,1024" "Win #1" \
              "Got Doublebuffered Visual!" "glX-Version 1." "Creating window of width 1280, height 1024" \
              "sw=1280 wh=1024" "Depth 24" "Direct Rendering" "sync = 1" "**** GLX Extensions ***" \
              "Checking for GLX_EXT_swap_control" "DOUBLE BUFFERED" "Window closed" "released"; do
    expect_line "$line"
  done
  grep -qE "^(Congrats, you have Direct Rendering!|Sorry, no Direct Rendering possible!)$" "$out" \
    || fail "no direct-rendering verdict"
  grep -qE "^(Vsync: GLX_(EXT|SGI|MESA)|Sync to vblank: Unable to switch on)$" "$out" \
    || fail "no swap-control verdict"
  ;;
input)
  # Keys with their codes and text, buttons, wheel and pointer position
  # arrive in the pending input tables; every X event goes to its handler.
  xvfb_start || exit 1
  start_harness window 400 300 || exit 1
  wid="$(window_named "Made with Quoxel")" || exit 1
  xdotool windowfocus --sync "$wid"
  press a 65
  press shift+b 66
  press ctrl+c 67
  press F11 128
  press F12 129
  press BackSpace 8
  xdotool keydown Left; wait_for_more "key pressed 37" 0
  xdotool keydown Up; wait_for_more "key pressed 38" 0
  xdotool keyup Up; wait_for_more "key released 38" 0
  xdotool keyup Left; wait_for_more "key released 37" 0
  click_at "$wid" 50 60 1 1
  click_at "$wid" 70 80 2 3
  click_at "$wid" 90 100 3 2
  xdotool click 4; wait_for_more "wheel up" 0
  xdotool click 5; wait_for_more "wheel down" 0
  "$close_window" "$wid"
  finish_harness
  [ "$harness_status" = 0 ] || fail "exit status $harness_status"
  for line in "key pressed 65" "key released 65" 'typed "a"' "key pressed 160" "key pressed 16" \
              "key pressed 66" 'typed "aB"' "key pressed 162" "key pressed 17" "key pressed 67" \
              "key pressed 128" "key pressed 129" "key pressed 8" "key pressed 37" "key pressed 38" \
              "button pressed 1 at 50,60" "button released 1" "button pressed 3 at 70,80" \
              "button pressed 2 at 90,100" "button released 2" "wheel up 1.0" "wheel down -1.0" \
              "Window closed"; do
    expect_line "$line"
  done
  # Ctrl+C types nothing, BackSpace takes the B away again.
  grep -q 'typed "aBc' "$out" && fail "Ctrl+C typed text"
  [ "$(grep '^typed' "$out" | tail -1)" = 'typed "a"' ] || fail "BackSpace did not delete the last character"
  ;;
dialogs)
  # A question answers the clicked button; an input dialog edits its text
  # with the keyboard and answers OK; its close button answers Cancel.
  xvfb_start || exit 1
  start_harness question 640 480 || exit 1
  did="$(window_named Question)" || exit 1
  xwininfo -id "$did" | grep -q "Width: 480" || fail "question dialog is not 480 wide"
  # Pressing YES, leaving it and releasing elsewhere answers nothing.
  xdotool mousemove --window "$did" 80 200 mousedown 1; sleep 0.15
  xdotool mousemove --window "$did" 240 120; sleep 0.15; xdotool mouseup 1; sleep 0.2
  grep -q "^answer" "$out" && fail "released off the button, yet answered"
  click_dialog "$did" 80 200
  finish_harness
  expect_line "answer 1"

  start_harness input 640 480 || exit 1
  did="$(window_named Input)" || exit 1
  xdotool windowfocus --sync "$did"
  xdotool type --delay 40 "uoxelz"
  xdotool key BackSpace; sleep 0.2
  click_dialog "$did" 120 200
  finish_harness
  expect_line 'input 1 "Quoxel"'

  start_harness input 640 480 || exit 1
  did="$(window_named Input)" || exit 1
  "$close_window" "$did"
  finish_harness
  expect_line "Dialog Window closed"
  expect_line 'input 0 "Q"'
  ;;
icon)
  # A readable icon.png becomes _NET_WM_ICON; a corrupt one is left out.
  xvfb_start || exit 1
  mkdir -p "$work/assets"
  cp "$here/icon16.png" "$work/assets/icon.png"
  start_harness window 200 100 || exit 1
  wid="$(window_named "Made with Quoxel")" || exit 1
  # Width, height, then 0xAARRGGBB pixels: the left half is opaque red, the right half blue.
  icon="$(xprop -id "$wid" -f _NET_WM_ICON 32c ' $0 $1 $2 $10' _NET_WM_ICON)"
  [ "$icon" = "_NET_WM_ICON(CARDINAL) 16 16 4294901760 4278190335" ] || fail "icon property wrong: $icon"
  "$close_window" "$wid"; finish_harness
  expect_line "Icon: w=16 h=16"
  head -c 60 "$here/icon16.png" >"$work/assets/icon.png"
  start_harness window 200 100 || exit 1
  wid="$(window_named "Made with Quoxel")" || exit 1
  xprop -id "$wid" _NET_WM_ICON | grep -q "CARDINAL" && fail "a corrupt icon was set"
  expect_line "Icon: cannot decode icon.png"
  "$close_window" "$wid"; finish_harness
  [ "$harness_status" = 0 ] || fail "exit status $harness_status with a corrupt icon"
  ;;
failures)
  # Without a display, or on a display without GLX, the window cannot be
  # made: a message on the standard error stream and status 1.
  (unset DISPLAY; exec timeout 20 "$harness" window) >"$out" 2>"$work/err"; status=$?
  [ "$status" = 1 ] || fail "no display: exit status $status"
  grep -qx "Cannot open X Display" "$work/err" || fail "no display: message missing"
  xvfb_start -extension GLX || exit 1
  timeout 20 "$harness" window >"$out" 2>"$work/err"; status=$?
  [ "$status" = 1 ] || fail "no GLX: exit status $status"
  grep -q "Cannot find a GLX visual" "$work/err" || fail "no GLX: message missing"
  ;;
runner)
  # The runner opens its window at the size and with the title of the game
  # file's header, with the bundle's icon; full screen follows the header too.
  runner="$3"; run_game="$4"
  xvfb_start || exit 1
  cp "$here/icon16.png" "$work/icon.png"
  "$run_game" --runner "$runner" "$build/tests/e2e/window/windowed.unx" --file "$work/icon.png" \
    --timeout 120 --status 0 \
    --expect "CreateDesktopWindow 400,300" --expect "Creating window of width 400, height 300" \
    --expect "Icon: w=16 h=16" --expect "Got Doublebuffered Visual!" --expect "DOUBLE BUFFERED" \
    --expect "Entering main loop." --reject "Set Fullscreen" >"$out" 2>&1 || fail "windowed game run"
  "$run_game" --runner "$runner" "$build/tests/e2e/window/fullscreen.unx" --timeout 120 --status 0 \
    --expect "CreateDesktopWindow 400,300" --expect "Setting dimensions to 1280 by 1024" \
    --expect "sync = 0" --expect "Set Fullscreen 1" --expect "DeviceWidth/h 1280 by 1024" \
    --expect "WindowWidth/h 400 by 300" --expect "Entering main loop." >>"$out" 2>&1 || fail "full-screen game run"
  ;;
*)
  echo "unknown case $case_name" >&2; exit 2 ;;
esac

if [ "$failures" -gt 0 ]; then
  echo "--- harness output"; cat "$out"
  exit 1
fi
echo "window test $case_name passed"
