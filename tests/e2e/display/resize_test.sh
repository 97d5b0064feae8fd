#!/bin/bash
# Runs the runner on resize.unx under a private Xvfb: the window takes the
# size of the room's one view port (640 x 360) instead of the header's
# 800 x 480, and after the window is resized from outside the game keeps
# drawing its room colour over the whole of the new size.
# usage: resize_test.sh RUNNER GAME READ_PIXEL CLOSE_WINDOW
set -uo pipefail
runner="$1" game="$2" read_pixel="$3" close_window="$4"
. "$(dirname "$0")/../xvfb_env.sh"
xvfb_env_begin display-resize

xvfb_start || exit 1
stage_runner "$work" "$runner"
cp "$game" "$work/assets/game.unx"
out="$work/output"
: >"$out"
timeout -k 2 120 "$work/Quoxel" >"$out" 2>&1 </dev/null &
pid=$!
wait_for_log "ten frames drawn" "$pid" 600 0.1 ||
  { cat "$out"; echo "FAIL: the game did not draw ten frames" >&2; exit 1; }
wid="$(window_titled "Resize E2E" 20 0.1)" || { cat "$out"; kill "$pid"; exit 1; }

size_is() { # WIDTH HEIGHT
  local info
  info="$(xwininfo -id "$wid")"
  grep -q "Width: $1\$" <<<"$info" && grep -q "Height: $2\$" <<<"$info"
}
# Room colour 0x3366CC is blue 0x33, green 0x66, red 0xCC.
room_colour_at() { # POINTS...
  local point pixel
  for point in "$@"; do
    # shellcheck disable=SC2086
    pixel="$("$read_pixel" "$wid" $point)"
    [ "$pixel" = "CC6633" ] || fail "pixel at $point is $pixel, not the room colour CC6633"
  done
}

size_is 640 360 || fail "the window is not the view port's 640 x 360: $(xwininfo -id "$wid" | grep -E 'Width|Height' | tr -s ' \n' ' ')"
grep -q "ten frames drawn in a window of 640 x 360" "$out" || fail "window_get_width/height do not give 640 x 360"
room_colour_at "0 0" "639 359" "320 180"

# Larger than before: the new area is drawn too, from frames after the resize.
xdotool windowsize "$wid" 900 500
for _ in $(seq 100); do size_is 900 500 && break; sleep 0.05; done
size_is 900 500 || fail "xdotool could not resize the window"
wait_for_log "Window Size w=900 h=500" "$pid" 100 0.05 || fail "the runner did not see the resize"
seen="$(grep -c "^frame .* in a window of 900 x 500" "$out")"
for _ in $(seq 200); do
  [ "$(grep -c "^frame .* in a window of 900 x 500" "$out")" -gt "$seen" ] && break
  sleep 0.05
done
grep -q "^frame .* in a window of 900 x 500" "$out" || fail "no frame drawn at 900 x 500"
grep -q "GraphicsResetM called with g_NewWindowWidth=900 g_NewWindowHeight=500" "$out" ||
  fail "the device was not reset to the new size"
room_colour_at "0 0" "899 499" "850 450" "450 250"

close_and_wait
report "display resize test passed"
