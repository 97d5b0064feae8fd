#!/bin/bash
# Runs the runner on the bundled demo game. With a display the demo plays
# until Escape or the window is closed. Without one it runs on a private
# Xvfb for a few seconds (its log shows the player's position once a
# second), then Escape ends it. Fails when the runner fails: on Xvfb also
# when its window never shows or Escape does not end it.
set -euo pipefail
build="${1:-build}"
[ $# -gt 0 ] && shift
cd "$(dirname "$0")/.."
stage="$(mktemp -d /tmp/quoxel-demo.XXXXXX)"
. scripts/xvfb.sh
pid=""
trap '[ -n "$pid" ] && kill "$pid" 2>/dev/null; xvfb_stop_all; rm -rf "$stage"' EXIT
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
  # A loaded machine may take a while to show the window: up to 30 s.
  window=""
  for _ in $(seq 150); do
    window="$(xdotool search --name '^Quoxel Demo$' 2>/dev/null | head -1 || true)"
    [ -n "$window" ] || ! kill -0 "$pid" 2>/dev/null && break
    sleep 0.2
  done
  if [ -z "$window" ]; then
    if kill -0 "$pid" 2>/dev/null; then echo "The demo's window did not show within 30 seconds" >&2
    else echo "The runner ended before its window showed" >&2; fi
    status=1
  else
    sleep 5
    xdotool windowfocus --sync "$window" keydown Escape sleep 0.2 keyup Escape || true
    for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    if kill -0 "$pid" 2>/dev/null; then
      echo "Escape did not end the demo within 10 seconds" >&2
      status=1
    fi
  fi
  kill "$pid" 2>/dev/null || true
  rc=0; wait "$pid" || rc=$?
  pid=""
  [ "$rc" = 0 ] || status=$rc
else
  "$stage/Quoxel" "$@" || status=$?
fi
echo "Runner exited with status $status"
exit "$status"
