#!/bin/bash
# Runs highscore.game twice in one save area. The first run adds scores;
# hiscore.dat is then read back by hiscore.py. A file written by hiscore.py
# (its third name 300 bytes long) is read by the second run, which clears
# the table without writing it back.
# usage: highscore_test.sh GAMEBUILD RUNNER
set -uo pipefail
gamebuild="$1" runner="$2"
here="$(dirname "$0")"
. "$here/../xvfb_env.sh"
xvfb_env_begin highscore
failures=0
xvfb_start || exit 1
stage_runner "$work" "$runner"
"$gamebuild" "$here/highscore.game" -o "$work/assets/game.unx" || exit 1
save="$work/home/.config/Highscores"
run() { (cd "$work" && timeout -k 2 60 ./Quoxel -headless >"$work/output" 2>&1 </dev/null) || fail "the runner failed"; }
expect() { grep -qxF -- "$1" "$work/output" || fail "missing in the log: $1"; }

run
expect "place 1: carol 150"
expect "place 2: ann 100"
expect "place 3: bob 100"
expect "place 4: four 7"
expect "place 5: <nobody> 0"
expect "caption_score = Score: '"
expect "caption_health = Health: , caption_lives = Lives: "
expect "score = 0, lives = -1, health = 100"
expect "show_score = 1, show_lives = 0, show_health = 0"
python3 "$here/hiscore.py" check "$save/hiscore.dat" carol:150 ann:100 bob:100 four:7 \
  "<nobody>:0" "<nobody>:0" "<nobody>:0" "<nobody>:0" "<nobody>:0" "<nobody>:0" || fail "hiscore.dat after adding"
[ "$failures" = 0 ] || cat "$work/output"

python3 "$here/hiscore.py" write "$save/hiscore.dat"
cp "$save/hiscore.dat" "$work/written.dat"
touch "$save/read.flag"
run
expect "place 1: zed 500"
expect "place 2: yves 400"
expect "place 3: <nobody> 0"
expect "place 10: <nobody> 0"
expect "after clearing: <nobody>"
cmp -s "$save/hiscore.dat" "$work/written.dat" || fail "clearing alone rewrote hiscore.dat"
[ "$failures" = 0 ] || { cat "$work/output"; exit 1; }
echo "highscore file written and read as expected"
