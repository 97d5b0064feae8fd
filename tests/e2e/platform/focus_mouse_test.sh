#!/bin/bash
# Runs focus_mouse.unx under a private Xvfb, driven by xdotool: the pointer
# put at known window positions must read back through device_mouse_x_to_gui
# and _y_to_gui as the GUI size, the maximised scale and the letterbox of a
# widened window map it; focusing a second window (an xev of the test's own)
# and then the game again must pause exactly one frame.
# usage: focus_mouse_test.sh RUNNER GAME
set -uo pipefail
runner="$1" game="$2"
. "$(dirname "$0")/../xvfb_env.sh"
xvfb_env_begin focus

xvfb_start || exit 1
stage_runner "$work" "$runner"
cp "$game" "$work/assets/game.unx"
out="$work/output"
timeout -k 2 120 "$work/Quoxel" >"$out" 2>&1 </dev/null &
pid=$!
wait_for_log "ten frames drawn" "$pid" 600 0.1 || { cat "$out"; echo "FAIL: the game did not start" >&2; exit 1; }
wid="$(window_titled "Platform Focus" 50 0.1)" || { cat "$out"; kill "$pid"; exit 1; }
xdotool windowfocus --sync "$wid"
tap() { xdotool keydown "$1"; sleep 0.2; xdotool keyup "$1"; }

# phase X Y EXPECTED-LINE: the pointer at (X, Y) of the window, then M.
report_at() {
  xdotool mousemove --window "$wid" "$1" "$2"
  sleep 0.3
  tap m
  wait_for_log "$3" "$pid" 100 0.1 || fail "expected '$3'"
}
# A 320 x 240 GUI over the 640 x 480 window: half the window position.
report_at 200 100 "phase 0: raw 200 100 gui 100 50 app \[ 0,0,640,480 \]"
tap space
wait_for_log "now in phase 1" "$pid" 100 0.1 || fail "no phase 1"
# Maximised at scale 4: a quarter.
report_at 200 120 "phase 1: raw 200 120 gui 50 30 app \[ 0,0,640,480 \]"
tap space
wait_for_log "Window Size w=800 h=480" "$pid" 100 0.1 || fail "the window was not widened"
sleep 0.5
# The 640 x 480 surface keeps its aspect in the 800 x 480 window: bars of
# 80 pixels left and right, and the 320 x 240 GUI covers the surface.
report_at 400 240 "phase 2: raw 400 240 gui 160 120 app \[ 80,0,720,480 \]"

# The focus goes to another window and comes back.
xev -geometry 120x80+900+600 >/dev/null 2>&1 &
xev_pid=$!
thief="$(window_titled "Event Tester" 50 0.1)" || fail "xev did not open"
xdotool windowfocus --sync "$thief"
wait_for_log "paused in frame" "$pid" 100 0.1 || fail "the focus loss paused no frame"
sleep 0.5
xdotool windowfocus --sync "$wid"
sleep 0.5
kill "$xev_pid" 2>/dev/null; wait "$xev_pid" 2>/dev/null
tap space
wait "$pid"; status=$?
[ "$status" = 0 ] || fail "the runner ended with status $status"
grep -q "paused frames: 1$" "$out" || fail "not exactly one paused frame"
[ "$(grep -c "Pause event has been registered for this frame" "$out")" = 1 ] || fail "the pause was not registered once"
[ "$(grep -c "Pause event has been unregistered" "$out")" = 1 ] || fail "the pause was not unregistered once"
report "the pointer mapped into GUI space and a focus loss paused one frame"
