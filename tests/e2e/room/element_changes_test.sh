#!/bin/bash
# Runs the runner on element_changes.unx under a private Xvfb, waits until
# ten frames are drawn (the scripts' last change is in frame 5) and compares
# the whole window, pixel for pixel, with the picture element_changes.py
# works out from the drawing rules.
# usage: element_changes_test.sh RUNNER GAME CLOSE_WINDOW WINDOW_COMPARE ACTUAL.png
set -uo pipefail
runner="$1" game="$2" close_window="$3" window_compare="$4" actual="$5"
here="$(cd "$(dirname "$0")" && pwd)"
. "$here/../xvfb_env.sh"
xvfb_env_begin element-changes

python3 "$here/element_changes.py" expected "$work/expected.png" || exit 1
xvfb_start || exit 1
stage_runner "$work" "$runner"
cp "$game" "$work/assets/game.unx"
run_until_ten_frames
wid="$(window_titled "Element Changes" 1 0)" || { cat "$out"; kill "$pid"; exit 1; }
"$window_compare" "$wid" "$work/expected.png" 0 0 "$actual" ||
  fail "the window differs from the expected picture (see $actual)"
close_and_wait
report "element changes: the window matches"
