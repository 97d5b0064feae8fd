#!/bin/bash
# Runs the runner on the bundled demo game. With a display the demo plays
# until Escape or the window is closed. Without one it runs on a private
# Xvfb for a few seconds (its log shows the player's position once a
# second), then Escape ends it.
set -euo pipefail
build="${1:-build}"
[ $# -gt 0 ] && shift
cd "$(dirname "$0")/.."
stage="$(mktemp -d /tmp/quoxel-demo.XXXXXX)"
. scripts/xvfb.sh
trap 'xvfb_stop_all; rm -rf "$stage"' EXIT
cp "$build/Quoxel" "$stage/Quoxel"
if [ -f "$build/games/demo/game.unx" ]; then
  mkdir -p "$stage/assets"
  cp "$build/games/demo/game.unx" "$stage/assets/game.unx"
fi
export HOME="$stage/home" XDG_CACHE_HOME="$stage/cache"
mkdir -p "$HOME" "$XDG_CACHE_HOME"
status=0
if [ -z "${DISPLAY:-}" ]; then
  echo "No display: running the demo on Xvfb for 5 seconds"
  xvfb_start
  "$stage/Quoxel" "$@" &
  pid=$!
  sleep 5
  window="$(xdotool search --name '^Quoxel Demo$' | head -1 || true)"
  if [ -n "$window" ]; then
    xdotool windowfocus --sync "$window" keydown Escape sleep 0.2 keyup Escape || true
  fi
  sleep 2
  kill "$pid" 2>/dev/null || true
  wait "$pid" || status=$?
else
  "$stage/Quoxel" "$@" || status=$?
fi
echo "Runner exited with status $status"
