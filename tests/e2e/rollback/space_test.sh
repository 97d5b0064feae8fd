#!/bin/bash
# A single-player rollback game under a private Xvfb: xdotool holds space for
# a while; the game must read space_pressed exactly once, then the release,
# which ends it with status 0.
# usage: space_test.sh BUILD_DIR SOURCE_DIR
set -uo pipefail
build="$1"; here="$2"
. "$here/../xvfb_env.sh"

xvfb_env_begin rollback
runner_pid=""
trap '[ -n "$runner_pid" ] && kill "$runner_pid" 2>/dev/null; xvfb_env_cleanup' EXIT
stage_runner "$work/stage" "$build/Quoxel"
xvfb_start || exit 1
"$build/gamebuild" "$here/single_player.game" -o "$work/stage/assets/game.unx" 2> /dev/null || exit 1
out="$work/output.log"
timeout -k 2 90 "$work/stage/Quoxel" -headless > "$out" 2>&1 < /dev/null &
runner_pid=$!
wait_for_log "created player 0" "$runner_pid" 300 0.05 || { cat "$out" >&2; exit 1; }
wid="$(window_titled "Rollback Space" 100 0.05)" || exit 1
xdotool windowfocus --sync "$wid"
xdotool keydown space
for _ in $(seq 400); do grep -q "space_pressed=1" "$out" && break; sleep 0.02; done
sleep 0.5  # held over many frames: no second press
xdotool keyup space
wait "$runner_pid"; status=$?; runner_pid=""
[ "$status" = 0 ] || fail "exit status $status"
presses="$(grep -c "space_pressed=1" "$out")"
[ "$presses" = 1 ] || fail "space_pressed read $presses times"
grep -q "^space_released=1$" "$out" || fail "no release read"
grep -q "^Starting in single player mode.$" "$out" || fail "not a single-player game"
report "single-player rollback input: ok"
