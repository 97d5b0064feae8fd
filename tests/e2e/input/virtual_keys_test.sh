#!/bin/bash
# Runs virtual_keys.unx under a private Xvfb: once ten frames are drawn, the
# shown key must be white and everything around it (the hidden and the
# deleted key too) the room's colour; after space has moved the game to the
# next room, no key may be left on the screen.
# usage: virtual_keys_test.sh RUNNER GAME READ_PIXEL
set -uo pipefail
runner="$1" game="$2" read_pixel="$3"
. "$(dirname "$0")/../xvfb_env.sh"
xvfb_env_begin vkeys

xvfb_start || exit 1
stage_runner "$work" "$runner"
cp "$game" "$work/assets/game.unx"
out="$work/output"
timeout -k 2 120 "$work/Quoxel" >"$out" 2>&1 </dev/null &
pid=$!
wait_for_log "keys drawn" "$pid" 600 0.1 || { cat "$out"; echo "FAIL: the first room was not drawn" >&2; exit 1; }
wid="$(window_titled "Virtual Keys" 20 0.1)" || { cat "$out"; kill "$pid"; exit 1; }
# x y expected (RRGGBB) why
expect_pixels <<'POINTS'
40 30 FFFFFF top-left corner of the shown key
119 89 FFFFFF bottom-right pixel of the shown key
80 60 FFFFFF middle of the shown key
120 60 CC6633 right of the shown key
80 90 CC6633 below the shown key
39 60 CC6633 left of the shown key
220 170 CC6633 the hidden key is not drawn
160 40 CC6633 the deleted key is not drawn
POINTS
grep -q "shown key 1" "$out" || fail "the first key's handle is not 1"
tap_space() { xdotool keydown space; sleep 0.2; xdotool keyup space; }
xdotool windowfocus --sync "$wid"
tap_space
wait_for_log "second room drawn" "$pid" 600 0.1 || fail "the second room was not drawn"
expect_pixels <<'POINTS'
80 60 00FF00 the key is gone after the room change
40 30 00FF00 nothing left of it at its corner
POINTS
tap_space
wait "$pid"; status=$?
[ "$status" = 0 ] || fail "the runner ended with status $status"
report "virtual keys drawn and cleared as expected"
