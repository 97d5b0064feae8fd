#!/bin/bash
# Runs the runner on the bundled demo game, under Xvfb when there is no display.
set -euo pipefail
build="${1:-build}"
[ $# -gt 0 ] && shift
cd "$(dirname "$0")/.."
stage="$(mktemp -d /tmp/quoxel-demo.XXXXXX)"
trap 'rm -rf "$stage"' EXIT
cp "$build/Quoxel" "$stage/Quoxel"
if [ -f "$build/games/demo/game.unx" ]; then
  mkdir -p "$stage/assets"
  cp "$build/games/demo/game.unx" "$stage/assets/game.unx"
fi
export HOME="$stage/home" XDG_CACHE_HOME="$stage/cache"
mkdir -p "$HOME" "$XDG_CACHE_HOME"
status=0
if [ -z "${DISPLAY:-}" ]; then
  xvfb-run -a "$stage/Quoxel" "$@" || status=$?
else
  "$stage/Quoxel" "$@" || status=$?
fi
echo "Runner exited with status $status"
