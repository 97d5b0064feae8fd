#!/bin/bash
# Runs the runner with -debug on texgroups.unx under a private Xvfb. Before
# the game turns the texture groups' debug table on, the table's place
# (from (10, 100)) shows the room alone; after texturegroup_set_mode turns
# it on, the title "Texture Group Info" is there in white outlined in
# black, on its line from y = 100 down, read back from the X server.
# usage: texgroups_test.sh RUNNER GAME CLOSE_WINDOW
set -uo pipefail
runner="$1" game="$2" close_window="$3"
. "$(dirname "$0")/../xvfb_env.sh"
xvfb_env_begin texgroups

xvfb_start || exit 1
stage_runner "$work" "$runner"
cp "$game" "$work/assets/game.unx"
run_debug_until "ten frames drawn" "Texture Groups E2E"
sleep 0.3
title=200x12+8+99
colours() { # SHOT: the colours of the title's place, one a line
  convert "$1" -crop "$title" +repage -unique-colors txt:- | tail -n +2 | grep -o '#[0-9A-F]\{6\}'
}
import -window "$wid" "$work/off.png"
[ "$(colours "$work/off.png")" = "#CC6633" ] || fail "the table's place shows more than the room before the table is on"

touch "$work/assets/go"
wait_for_log '^table on$' "$pid" 100 0.1 || fail "the game did not turn the table on"
sleep 0.5
import -window "$wid" "$work/on.png"
on="$(colours "$work/on.png")"
grep -qx '#FFFFFF' <<<"$on" || fail "no white text in the table's place"
grep -qx '#000000' <<<"$on" || fail "no black outline in the table's place"
# The title starts at x = 10 and lies on the rows from y = 100 on.
lit="$(convert "$work/on.png" -crop 400x40+0+90 +repage -fill black +opaque '#FFFFFF' -trim -format '%X %Y' info:)"
read -r x y <<<"${lit//+/}"
[ "$x" -ge 10 ] && [ "$x" -le 13 ] || fail "the title's text starts at x = $x, not at 10"
[ "$((y + 90))" -ge 100 ] && [ "$((y + 90))" -le 103 ] || fail "the title's text starts at y = $((y + 90)), not at 100"

close_and_wait
report "overlay texture groups e2e: the table's title drawn from ($x, $((y + 90))) once turned on"
