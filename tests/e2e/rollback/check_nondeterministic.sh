#!/bin/bash
# Builds nondeterministic.game and runs it: the sync test must report the
# frame whose re-run differs and print the diff of the variable that differs.
# usage: check_nondeterministic.sh GAMEBUILD RUN_GAME_SH
set -euo pipefail
gamebuild="$1" run_game="$2"
work="$(mktemp -d /tmp/rollback-nondet.XXXXXX)"
trap 'rm -rf "$work"' EXIT
"$gamebuild" "$(dirname "$0")/nondeterministic.game" -o "$work/game.unx" 2> /dev/null
"$run_game" --timeout 120 --status 0 \
  --expect "Checksum for frame 2 does not match saved (" \
  --expect "============= Diff =============" \
  --expect "Instance 0 (obj_p) diff in varMap.t: 3.000000 5.000000" \
  --expect "Instance 1 (obj_p) diff in varMap.t: 4.000000 6.000000" \
  --expect "=========== End Diff ===========" \
  --expect "** state summary **" \
  --expect "number of instances: 2" \
  --reject "Checksum for frame 1 " \
  "$work/game.unx" -- -headless > "$work/output"
# Every dumped state decodes to its last byte (two players of 2 input bytes);
# the re-run of frame 2 holds the counter's later values.
python3 "$(dirname "$0")/state_reader.py" 4 < "$work/output" > "$work/states"
grep -q "^frame 2 room 0 instances 2 inputs .*: object 1 at .* members player_id=0.0,steps=2.0,t=3.0; object 1 " "$work/states"
grep -q "^frame 2 room 0 instances 2 inputs .*: object 1 at .* members player_id=0.0,steps=2.0,t=5.0; object 1 " "$work/states"
