#!/bin/bash
# Runs the runner with -debug on views.unx under a private Xvfb: the game's
# debug view "Probe" (placed at 100, 100 with its section open) shows over
# the room, a click on its checkbox sets global.flag, and digits typed into
# its integer text input write global.count as an int64; letters write 0.
# The section's Copy gives JSON that python3 reads; Paste writes it back.
# usage: views_test.sh RUNNER GAME READ_PIXEL CLOSE_WINDOW
set -uo pipefail
runner="$1" game="$2" read_pixel="$3" close_window="$4"
. "$(dirname "$0")/../xvfb_env.sh"
xvfb_env_begin views

xvfb_start || exit 1
stage_runner "$work" "$runner"
cp "$game" "$work/assets/game.unx"
run_debug_until "ten frames drawn" "Views E2E"
sleep 0.3

# The view covers the room inside its rectangle and leaves it outside.
pixel="$("$read_pixel" "$wid" 300 250)"
[ "$pixel" != CC6633 ] || fail "no view drawn over the room at 300 250"
expect_pixel 600 250 CC6633 "room right of the view"

press() { xdotool keydown "$1"; sleep 0.1; xdotool keyup "$1"; sleep 0.1; }
click() { # X Y (window)
  xdotool mousemove --window "$wid" "$1" "$2"; sleep 0.2
  xdotool mousedown 1; sleep 0.1; xdotool mouseup 1; sleep 0.2
}

# The checkbox sits in the second column of the section's first row.
click 317 159
wait_for_log '^flag now \(1\|true\)$' "$pid" 50 0.1 || fail "a click on the checkbox did not set global.flag"
# The text input is the row below it.
click 370 182
press ctrl+a
xdotool type --delay 60 42
wait_for_log '^count now 42 (int64)$' "$pid" 50 0.1 || fail "typing 42 did not write the int64 42"
press ctrl+a
xdotool type --delay 60 x
wait_for_log '^count now 0 (int64)$' "$pid" 50 0.1 || fail "typing a letter did not write the int64 0"
grep -q "^unable to convert string \"x\" to int64$" "$out" || fail "no conversion warning for the letter"

# Copy puts the section's values on the clipboard as a JSON object keyed by
# the references' names; Paste takes a JSON object back, ignoring keys no
# control has.
click 400 137
copied="$(timeout 5 xclip -o -selection clipboard)" || fail "the clipboard held no text after Copy"
echo "$copied" | python3 -m json.tool >/dev/null || fail "the copied text is not JSON: $copied"
echo "$copied" | python3 -c '
import json, sys
d = json.load(sys.stdin)
assert set(d) == {"flag", "count"}, d
assert d["flag"] in (True, 1), d
assert d["count"] == 0, d
' || fail "the copied JSON does not hold flag and count: $copied"
printf '{"count": 7, "nosuch": 3}' | timeout 5 xclip -i -selection clipboard
sleep 0.3
click 462 137
wait_for_log '^count now 7 (number)$' "$pid" 50 0.1 || fail "Paste did not write count from the clipboard's JSON"

close_and_wait
report "views test passed"
