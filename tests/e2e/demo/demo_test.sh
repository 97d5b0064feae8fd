#!/bin/bash
# Plays the demo game under a private Xvfb: compares the first room with the
# picture expected_room1.py composes, walks the player right into the post
# with XTest (xdotool) and reads where it stopped from the position the demo
# logs once a second, then ends the game with Escape; a second run is ended
# by closing its window. Both must end with status 0. A third run replays
# door.frames: through the door to the second room and back. The demo runs
# silent here (-noaudio); demo_audio_test.sh listens to it.
# usage: demo_test.sh BUILD_DIR SOURCE_DIR READ_PIXEL CLOSE_WINDOW WINDOW_COMPARE MAKE_FRAMES
set -uo pipefail
build="$1" source="$2" read_pixel="$3" close_window="$4" window_compare="$5" make_frames="$6"
here="$source/tests/e2e/demo"
. "$source/scripts/xvfb.sh"

work="$(mktemp -d /tmp/quoxel-demo-test.XXXXXX)"
runner_pid=""
stop_runner() { [ -n "$runner_pid" ] && kill "$runner_pid" 2>/dev/null; }
trap 'stop_runner; xvfb_stop_all; rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

mkdir -p "$work/stage/assets" "$work/stage/home" "$work/stage/cache"
cp "$build/Quoxel" "$work/stage/Quoxel"
cp "$build/games/demo/game.unx" "$work/stage/assets/game.unx" || exit 1
export HOME="$work/stage/home" XDG_CACHE_HOME="$work/stage/cache"
xvfb_start || exit 1
python3 "$here/expected_room1.py" "$source/games/demo" "$work/expected_room1.png" || exit 1

out="$work/output.log"
start_demo() {
  : > "$out"
  timeout -k 2 120 "$work/stage/Quoxel" -headless -noaudio > "$out" 2>&1 < /dev/null &
  runner_pid=$!
  for _ in $(seq 600); do
    wid="$(xdotool search --name '^Quoxel Demo$' 2>/dev/null | head -1)"
    [ -n "$wid" ] && return 0
    kill -0 "$runner_pid" 2>/dev/null || break
    sleep 0.05
  done
  cat "$out" >&2; echo "FAIL: no window titled Quoxel Demo" >&2; exit 1
}
finish_demo() {
  for _ in $(seq 200); do kill -0 "$runner_pid" 2>/dev/null || break; sleep 0.05; done
  wait "$runner_pid"; status=$?; runner_pid=""
}
positions() { grep -c '^player x=' "$out"; }
# Waits until the demo has logged at least $1 positions.
wait_positions() {
  for _ in $(seq 400); do
    [ "$(positions)" -ge "$1" ] && return 0
    sleep 0.05
  done
  fail "the demo logged fewer than $1 positions"; return 1
}
last_position() { grep '^player x=' "$out" | tail -1; }

start_demo
wait_positions 1 || { cat "$out" >&2; exit 1; }
[ "$(last_position)" = "player x=96 y=224 room=1" ] || fail "the player starts at: $(last_position)"

# The first room, before the player moves. A few pixels by the colours
# art.py paints them with, then the whole window against the composed
# picture (the pen and the frame-rate digits left out).
while read -r x y want why; do
  got="$("$read_pixel" "$wid" "$x" "$y")"
  [ "$got" = "$want" ] || fail "pixel at $x,$y is $got, not $want ($why)"
done <<'POINTS'
34 33 3A5C40 floor tile 1 at cell 1,1 (the checkerboard's even cells)
66 33 426648 floor tile 2 at cell 2,1
162 162 60606C the post's stone (cell 5,5)
160 162 3C3C46 the post's mortar: the joint at the left of the brick course
342 17 F0D040 the door's knob
107 234 141414 the player's left eye, standing frame
112 244 FAC828 the player's body
8 9 FFFFFF the display's X: its top-left stroke
12 9 60606C the display's X: stone between its strokes
8 457 FFFFFF the display's R of ROOM
POINTS
"$window_compare" "$wid" "$work/expected_room1.png" 8 16 "$build/tests/e2e/demo/room1_actual.png" ||
  fail "the first room differs from the expected picture (see $build/tests/e2e/demo/room1_actual.png)"

# Right held for half a second: 4 pixels a frame take the player from x 96
# to the post's left side (x 160) in 8 frames, where the post stops it at
# x 128, its right side flush with the post.
xdotool windowfocus --sync "$wid"
xdotool keydown Right; sleep 0.5; xdotool keyup Right
n="$(positions)"
wait_positions $((n + 2))
position="$(last_position)"
[ "$position" = "player x=128 y=224 room=1" ] || fail "after Right, the player is at: $position"

xdotool keydown Escape; sleep 0.2; xdotool keyup Escape
finish_demo
[ "$status" = 0 ] || fail "Escape: the demo ended with status $status"
grep -q '###game_end###0' "$out" || fail "Escape did not end the game through game_end"

# Closing the window ends the game too, with status 0.
start_demo
wait_positions 1
"$close_window" "$wid"
finish_demo
[ "$status" = 0 ] || fail "closing the window: the demo ended with status $status"

# Through the door and back, frame by frame from a frame file, so that the
# positions logged once a second (every 60 frames) are exact: the display
# placed in the first room goes on logging in the second, and after the way
# back there is still one display (one line a second).
"$make_frames" "$here/door.frames" "$work/door.bin" || exit 1
timeout -k 2 120 "$work/stage/Quoxel" -headless -noaudio -playback "$work/door.bin" > "$out" 2>&1 < /dev/null
status=$?
[ "$status" = 0 ] || fail "through the door: the demo ended with status $status"
if ! diff -u "$here/door.expected" <(grep -E '^player x=|^###game_end###' "$out"); then
  fail "through the door: the logged positions differ from door.expected"
fi

if [ "$failures" -gt 0 ]; then
  echo "--- runner output" >&2; cat "$out" >&2
  exit 1
fi
echo "demo: all checks passed"
