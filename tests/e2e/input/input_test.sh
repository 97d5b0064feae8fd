#!/bin/bash
# End-to-end input tests under a private Xvfb: the runner plays a test game
# while xdotool (XTest) types, clicks and scrolls, or while a frame file
# replaces live input; the game logs its input events per frame.
# usage: input_test.sh BUILD_DIR SOURCE_DIR CASE
set -uo pipefail
build="$1"; here="$2"; case_name="$3"
. "$here/../xvfb_env.sh"

xvfb_env_begin input
runner_pid=""
stop_runner() { [ -n "$runner_pid" ] && kill "$runner_pid" 2>/dev/null; }
trap 'stop_runner; xvfb_env_cleanup' EXIT

stage_runner "$work/stage" "$build/Quoxel"
xvfb_start || exit 1

build_game() { # source
  "$build/gamebuild" "$1" -o "$work/stage/assets/game.unx" || { echo "gamebuild failed on $1" >&2; exit 1; }
}
out="$work/output.log"
# Starts the runner in the background with extra options and waits for its window.
start_runner() {
  : > "$out"
  timeout -k 2 90 "$work/stage/Quoxel" -headless "$@" > "$out" 2>&1 < /dev/null &
  runner_pid=$!
  wait_for_log "Entering main loop." "$runner_pid" 300 0.05 && return 0
  cat "$out" >&2; fail "the runner did not start"; return 1
}
# Waits for the runner to end; sets runner_status.
finish_runner() { wait "$runner_pid"; runner_status=$?; runner_pid=""; }
run_to_end() { # options...
  timeout -k 2 90 "$work/stage/Quoxel" -headless "$@" > "$out" 2>&1 < /dev/null
  runner_status=$?
}
game_window() { window_titled "$1" 100 0.05; }
count() { grep -c -- "$1" "$out"; }
# Waits until the log holds at least $2 lines matching $1.
wait_count() {
  for _ in $(seq 400); do
    [ "$(count "$1")" -ge "$2" ] && return 0
    sleep 0.02
  done
  fail "never logged $2 lines matching: $1"; return 1
}
# Holds a key until the game has seen it down in two frames (the press frame
# and one held frame), then lets go and waits for the release.
hold() { # xdotool-key code
  local n
  n="$(count " keyboard $2\$")"
  xdotool keydown "$1"; wait_count " keyboard $2\$" $((n + 2))
  n="$(count " keyrelease $2\$")"
  xdotool keyup "$1"
  [ "$2" = 27 ] || wait_count " keyrelease $2\$" $((n + 1))
}
hold_button() { # xdotool-button name
  local n
  n="$(count "glob $2 button\$")"
  xdotool mousedown "$1"; wait_count "glob $2 button\$" $((n + 2))
  n="$(count "glob $2 released\$")"
  xdotool mouseup "$1"; wait_count "glob $2 released\$" $((n + 1))
}
# Escape held for a few frames, for games that do not log their keys.
tap_escape() { xdotool keydown Escape; sleep 0.2; xdotool keyup Escape; }
# The dialog window: titled like the game window, but 480 pixels wide.
dialog_window() {
  local id
  for _ in $(seq 100); do
    for id in $(xdotool search --name "^Dialog Test\$"); do
      xwininfo -id "$id" | grep -q "Width: 480" && { echo "$id"; return 0; }
    done
    sleep 0.05
  done
  echo "FAIL: no dialog window" >&2; return 1
}
click_dialog() { # window x y
  xdotool mousemove --window "$1" "$2" "$3"; sleep 0.15
  xdotool mousedown 1; sleep 0.15; xdotool mouseup 1
}
game_log() { grep '^@' "$out"; }
# The game's log without frame numbers and with repeats folded: what must
# hold however many frames each hold lasted.
event_log() { sed 's/^@f[0-9]* //' | uniq; }
expect_file() { # expected actual-text
  if ! diff -u "$1" - <<<"$2"; then fail "output differs from $(basename "$1")"; fi
}

case "$case_name" in
live)
  # Arrow keys move the player, letters are typed, buttons and the wheel
  # give their global events; the recording of the run replays to the very
  # same per-frame log.
  build_game "$here/arrows.game"
  start_runner -record "$work/live.frames" || exit 1
  wid="$(game_window "Input Test")" || exit 1
  xdotool windowfocus --sync "$wid"
  xdotool mousemove --window "$wid" 100 50
  hold Right 39; hold Right 39; hold Down 40; hold Left 37; hold Up 38; hold Up 38
  hold h 72; hold i 73
  xdotool mousemove --window "$wid" 120 70; sleep 0.1
  hold_button 1 left; hold_button 3 right
  n="$(count "wheel up")"; xdotool click 4; wait_count "wheel up" $((n + 1))
  n="$(count "wheel down")"; xdotool click 5; wait_count "wheel down" $((n + 1))
  hold Escape 27
  finish_runner
  [ "$runner_status" = 0 ] || fail "live run: exit status $runner_status"
  live="$(game_log)"
  expect_file "$here/arrows.expected" "$(event_log <<<"$live")"
  size="$(stat -c %s "$work/live.frames")"
  [ $((size % 5146)) = 0 ] && [ "$size" -gt 0 ] || fail "the frame file holds $size bytes, not whole records"
  run_to_end -playback "$work/live.frames"
  [ "$runner_status" = 0 ] || fail "playback: exit status $runner_status"
  replay="$(game_log)"
  if [ "$live" != "$replay" ]; then
    diff <(echo "$live") <(echo "$replay") >&2
    fail "the replay's log differs from the live run's"
  fi
  ;;
frames)
  # A frame file made by the tool replays frame-exactly; -record together
  # with -playback only plays back.
  build_game "$here/arrows.game"
  "$build/tests/e2e/input/make_frames" "$here/arrows.frames" "$work/tool.frames" || exit 1
  run_to_end -record "$work/ignored.frames" -playback "$work/tool.frames"
  [ "$runner_status" = 0 ] || fail "exit status $runner_status"
  expect_file "$here/arrows_frames.expected" "$(game_log)"
  [ -e "$work/ignored.frames" ] && fail "-record wrote a file while -playback played"
  ;;
views)
  # Mouse positions reach the room through the view under the mouse, and
  # window_view_mouse_get_x/y through the view asked for.
  build_game "$here/views.game"
  "$build/tests/e2e/input/make_frames" "$here/views.frames" "$work/views.frames" || exit 1
  run_to_end -playback "$work/views.frames"
  [ "$runner_status" = 0 ] || fail "exit status $runner_status"
  expect_file "$here/views.expected" "$(game_log)"
  ;;
enter_leave)
  # Mouse enter and leave events of placed and new instances, from a frame file.
  build_game "$here/enter_leave.game"
  "$build/tests/e2e/input/make_frames" "$here/enter_leave.frames" "$work/enter_leave.frames" || exit 1
  run_to_end -playback "$work/enter_leave.frames"
  [ "$runner_status" = 0 ] || fail "exit status $runner_status"
  expect_file "$here/enter_leave.expected" "$(game_log)"
  ;;
badframes)
  # Damaged frame files: a record cut short ends the replay (the last whole
  # frame's keys stay held, without new edges), and records full of
  # nonsense values are read without harm; a file that cannot be opened
  # leaves the game on live input.
  build_game "$here/bounded.game"
  "$build/tests/e2e/input/make_frames" "$here/bounded.frames" "$work/good.frames" || exit 1
  head -c $((5146 * 3 + 1000)) "$work/good.frames" > "$work/cut.frames"
  run_to_end -playback "$work/cut.frames"
  [ "$runner_status" = 0 ] || fail "cut file: exit status $runner_status"
  expect_file "$here/bounded_cut.expected" "$(game_log)"
  head -c $((5146 * 12)) /dev/urandom > "$work/noise.frames"
  run_to_end -playback "$work/noise.frames"
  [ "$runner_status" = 0 ] || fail "noise file: exit status $runner_status"
  grep -q "^@f10 " "$out" || fail "noise file: the game did not reach its end"
  run_to_end -playback "$work/missing.frames"
  [ "$runner_status" = 0 ] || fail "missing file: exit status $runner_status"
  grep -q "Unable to open input playback file .*missing.frames, using live input" "$out" \
    || fail "missing file: not reported"
  ;;
clipboard)
  # Text from another X client reaches clipboard_get_text, and the text the
  # game sets is served to that client while the game runs.
  build_game "$here/clipboard.game"
  printf 'from xclip' | xclip -selection clipboard -i
  start_runner || exit 1
  wid="$(game_window "Clipboard Test")" || exit 1
  wait_count "^@set" 1
  got="$(timeout 10 xclip -selection clipboard -o)"
  [ "$got" = "game text é" ] || fail "xclip read '$got' from the game"
  xdotool windowfocus --sync "$wid"
  tap_escape
  finish_runner
  [ "$runner_status" = 0 ] || fail "exit status $runner_status"
  expect_file "$here/clipboard.expected" "$(game_log)"
  # An owner that never answers costs a bounded wait and gives no text.
  "$build/tests/e2e/input/silent_owner" & owner=$!
  sleep 0.3
  start_runner || exit 1
  wid="$(game_window "Clipboard Test")" || exit 1
  wait_count "^@set" 1
  xdotool windowfocus --sync "$wid"
  tap_escape
  finish_runner
  kill "$owner" 2>/dev/null
  [ "$runner_status" = 0 ] || fail "silent owner: exit status $runner_status"
  grep -q '^@get "" has=0' "$out" || fail "silent owner: $(grep '^@get' "$out")"
  ;;
dialogs)
  # Queued dialogs are shown one at a time, oldest first; each answer comes
  # back as a Dialog async event with its id, in queue order. A message box
  # closed by the window manager answers too, so the queue goes on.
  build_game "$here/dialogs.game"
  start_runner || exit 1
  game_window "Dialog Test" > /dev/null || exit 1
  dialog="$(dialog_window)" || exit 1
  click_dialog "$dialog" 120 195; wait_count "^@dialog" 1          # question: YES
  click_dialog "$dialog" 240 205; wait_count "^@dialog" 2          # first message: OK
  sleep 0.3; "$build/tests/e2e/window/close_window" "$dialog"; wait_count "^@dialog" 3
  sleep 0.3
  xdotool windowfocus --sync "$dialog"
  for _ in $(seq 8); do xdotool key --window "$dialog" BackSpace; done
  xdotool type --window "$dialog" --delay 60 "7 apples"; sleep 0.3
  click_dialog "$dialog" 120 195                                   # text input: OK
  finish_runner
  [ "$runner_status" = 0 ] || fail "exit status $runner_status"
  expect_file "$here/dialogs.expected" "$(game_log)"
  ;;
taps)
  # Key taps and clicks of 12 ms, far shorter than the game's 100 ms frame:
  # each one still reaches the game pressed and released, as events and
  # through the check built-ins, exactly once.
  build_game "$here/taps.game"
  start_runner || exit 1
  wid="$(game_window "Tap Test")" || exit 1
  xdotool windowfocus --sync "$wid"
  xdotool mousemove --window "$wid" 100 50
  for i in 1 2 3 4 5; do
    xdotool keydown a sleep 0.012 keyup a
    wait_count "check released 65\$" "$i"
  done
  for i in 1 2 3 4 5; do
    xdotool mousedown 1 sleep 0.012 mouseup 1
    wait_count "check released mouse 1\$" "$i"
  done
  tap_escape
  finish_runner
  [ "$runner_status" = 0 ] || fail "exit status $runner_status"
  for seen in "keypress 65" "keyrelease 65" "check pressed 65" "check released 65" \
              "glob left pressed" "glob left released" "check pressed mouse 1" "check released mouse 1"; do
    n="$(count " $seen\$")"
    [ "$n" = 5 ] || fail "5 taps gave $n lines of '$seen'"
  done
  ;;
mouse_events)
  # The instance mouse events over a room instance and a GUI-space one, and
  # the global button events, each frame's in the order they were raised;
  # away from both only the global ones. Each button is held until a frame
  # has seen it held after the frame of the press.
  build_game "$here/mouse_events.game"
  start_runner || exit 1
  wid="$(game_window "Mouse Events")" || exit 1
  xdotool windowfocus --sync "$wid"
  # Moves to window (x, y) and waits for a frame with exactly that line.
  point_at() { # x y line
    local n
    n="$(count "^@f[0-9]*$3\$")"
    xdotool mousemove --window "$wid" "$1" "$2"
    [ -z "$3" ] || wait_count "^@f[0-9]*$3\$" $((n + 1))
  }
  press_over() { # xdotool-button name instance-prefix
    local n
    n="$(count "^@f[0-9]*${3:+ | $3$2 Button} | Glob $2 Button\$")"
    xdotool mousedown "$1"; wait_count "^@f[0-9]*${3:+ | $3$2 Button} | Glob $2 Button\$" $((n + 1))
    n="$(count " | Glob $2 Released\$")"
    xdotool mouseup "$1"; wait_count " | Glob $2 Released\$" $((n + 1))
  }
  point_at 250 20 ""
  sleep 0.2
  point_at 108 108 " | box No Button"
  press_over 1 Left "box "
  press_over 3 Right "box "
  press_over 2 Middle "box "
  point_at 108 158 " | gui No Button"
  press_over 1 Left "gui "
  point_at 250 20 ""
  sleep 0.2
  press_over 1 Left ""
  tap_escape
  finish_runner
  [ "$runner_status" = 0 ] || fail "exit status $runner_status"
  expect_file "$here/mouse_events.expected" "$(game_log | event_log)"
  ;;
*)
  echo "unknown case $case_name" >&2; exit 2 ;;
esac
[ "$failures" = 0 ] || { echo "--- runner output" >&2; cat "$out" >&2; exit 1; }
