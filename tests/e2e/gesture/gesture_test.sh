#!/bin/bash
# Touch gestures end to end under a private Xvfb at 96 DPI (inch thresholds
# depend on it): gestures.game logs every gesture event with its data map.
#   touch      the system mouse driven by XTest: a tap on the pad, a double
#              tap, a drag over the pad and a flick
#   recording  devices 1 and 2 from an input recording: a pinch and a rotation
# usage: gesture_test.sh GAMEBUILD RUNNER SOURCE_DIR CASE
set -uo pipefail
gamebuild="$1" runner="$2" here="$3" case_name="$4"
. "$here/../xvfb_env.sh"

xvfb_env_begin gesture
runner_pid=""
trap '[ -n "$runner_pid" ] && kill "$runner_pid" 2>/dev/null; xvfb_env_cleanup' EXIT
stage_runner "$work/stage" "$runner"
xvfb_start -dpi 96 || exit 1
echo "display $(xdpyinfo | grep -m1 resolution)"
"$gamebuild" "$here/gestures.game" -o "$work/stage/assets/game.unx" || exit 1
out="$work/output.log"

count() { grep -c -- "$1" "$out"; }
wait_count() { # pattern count
  for _ in $(seq 500); do
    [ "$(count "$1")" -ge "$2" ] && return 0
    sleep 0.02
  done
  fail "never logged $2 lines matching: $1"; return 1
}
expect_file() { # expected actual-text
  diff -u "$1" - <<<"$2" || fail "output differs from $(basename "$1")"
}

case "$case_name" in
touch)
  timeout -k 2 90 "$work/stage/Quoxel" -headless > "$out" 2>&1 < /dev/null &
  runner_pid=$!
  wait_for_log "Entering main loop." "$runner_pid" 300 0.05 || { cat "$out" >&2; exit 1; }
  wid="$(window_titled "Gesture Test" 100 0.05)" || exit 1
  timeout 10 xdotool windowfocus --sync "$wid"
  # A click on the pad: a tap for the pad and for the listener.
  xdotool mousemove --window "$wid" 108 58; sleep 0.2
  xdotool mousedown 1; sleep 0.25; xdotool mouseup 1
  wait_count "^@global 64 " 1
  # Two clicks off the pad: a tap, then a second tap and a double tap.
  xdotool mousemove --window "$wid" 200 150; sleep 0.2
  xdotool mousedown 1; sleep 0.25; xdotool mouseup 1
  wait_count "^@global 64 " 2
  xdotool mousedown 1; sleep 0.25; xdotool mouseup 1
  wait_count "^@global 65 " 1
  # A drag from the pad: 40 pixels in one frame start it, 10 more drag it;
  # held still before the release, it is no flick.
  xdotool mousemove --window "$wid" 104 54; sleep 0.2
  xdotool mousedown 1; sleep 0.25
  xdotool mousemove_relative 40 0; wait_count "^@global 66 " 1
  xdotool mousemove_relative 10 0; wait_count "^@global 67 " 1
  sleep 0.35; xdotool mouseup 1
  wait_count "^@global 68 " 1
  # A flick: 8 pixels every 20 ms (4 inches a second) for 0.4 s, released
  # while moving. How the moves fall into frames varies, so its dragging and
  # end lines are checked apart from the expectation.
  xdotool mousemove --window "$wid" 60 180; sleep 0.2
  xdotool mousedown 1; sleep 0.25
  xdotool mousemove_relative 40 0; wait_count "^@global 66 " 2
  moves=""; for _ in $(seq 20); do moves="$moves mousemove_relative 8 0 sleep 0.02"; done
  xdotool $moves mouseup 1
  wait_count "^@global 69 " 1
  xdotool keydown Escape; sleep 0.3; xdotool keyup Escape
  wait "$runner_pid"; status=$?; runner_pid=""
  [ "$status" = 0 ] || fail "exit status $status"
  flick="^@global 6[789] .* start=60,180 "
  expect_file "$here/touch.expected" "$(grep '^@' "$out" | grep -v -- "$flick")"
  ends="$(grep -- "$flick" "$out" | grep -v '^@global 67 ' | cut -d' ' -f2,9-)"
  [ "$ends" = "$(printf '68 tapcount=undefined isflick=1\n69 tapcount=undefined isflick=undefined')" ] \
    || fail "the flick ended with: $ends"
  ;;
recording)
  mkdir -p "$work/stage/home/.config/Gestures"
  python3 "$here/write_touches.py" "$work/stage/home/.config/Gestures/touches.rec" || exit 1
  (cd "$work/stage" && timeout -k 2 90 ./Quoxel -headless > "$out" 2>&1 < /dev/null)
  status=$?
  [ "$status" = 0 ] || fail "exit status $status"
  grep -q "^Found input playback of 34 frames" "$out" || fail "the recording was not played"
  expect_file "$here/recording.expected" "$(grep '^@two ' "$out")"
  ;;
*)
  echo "unknown case $case_name" >&2; exit 2 ;;
esac
[ "$failures" = 0 ] || { echo "--- runner output" >&2; cat "$out" >&2; exit 1; }
