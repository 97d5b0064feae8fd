#!/bin/bash
# Runs the runner on fit_rooms.unx under a private Xvfb and checks, in each
# room, that the window has the size the room asks for, both as the X server
# reports it (xwininfo) and as the game reads it (window_get_width and
# _height), then presses space to go on to the next room.
# usage: fit_rooms_test.sh RUNNER GAME
set -uo pipefail
runner="$1" game="$2"
. "$(dirname "$0")/../xvfb_env.sh"
xvfb_env_begin display-fit

xvfb_start || exit 1
stage_runner "$work" "$runner"
cp "$game" "$work/assets/game.unx"
out="$work/output"
: >"$out"
timeout -k 2 120 "$work/Quoxel" >"$out" 2>&1 </dev/null &
pid=$!
wid="$(window_titled "Fit Rooms" 600 0.1)" || { cat "$out"; kill "$pid"; exit 1; }

x_size() { xwininfo -id "$wid" | awk '/Width:/ { w = $2 } /Height:/ { h = $2 } END { print w " x " h }'; }
# room WIDTH HEIGHT: the room logs its window size, which the X server shows too.
room() {
  local name="$1" size="$2 x $3"
  wait_for_log "^$name: a window of" "$pid" 600 0.1 || { fail "$name was not reached"; return 1; }
  grep -q "^$name: a window of $size\$" "$out" ||
    fail "in $name the game reads $(grep "^$name: a window of" "$out"), not $size"
  [ "$(x_size)" = "$size" ] || fail "in $name the X window is $(x_size), not $size"
}
next_room() {
  xdotool windowfocus --sync "$wid"
  xdotool keydown space; sleep 0.2; xdotool keyup space
}

room rm_small 64 48 && next_room
room rm_ports 100 40 && next_room
room rm_tiny 8 8 && next_room
for _ in $(seq 200); do kill -0 "$pid" 2>/dev/null || break; sleep 0.05; done
wait "$pid"; status=$?
[ "$status" = 0 ] || fail "the runner ended with status $status"
report "display fit test passed"
