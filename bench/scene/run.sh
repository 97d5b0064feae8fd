#!/bin/bash
# Runs the scene benchmark and the same scene in LOVE under one private Xvfb,
# one after the other, and prints both lines and our frames per second
# against LOVE's (target: at least 1). Not a test; run it on a quiet machine
# (optionally pinned: taskset -c N bench/scene/run.sh).
# usage: bench/scene/run.sh [BUILD_DIR]
set -uo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="${1:-$here/../../build}"
. "$here/../../scripts/xvfb.sh"
trap 'xvfb_stop_all' EXIT
if [ -z "${DISPLAY:-}" ]; then xvfb_start || exit 1; fi
ours="$("$build/bench_scene" "$here")" || { echo "bench_scene failed" >&2; exit 1; }
echo "$ours"
command -v love >/dev/null || { echo "love is not installed (Debian package love)" >&2; exit 1; }
theirs="$(love "$here/love" 2>/dev/null | grep '^love:')" || { echo "the LOVE scene failed" >&2; exit 1; }
echo "$theirs"
fps() { sed -n 's/.*frames: \([0-9.]*\) fps.*/\1/p'; }
awk -v a="$(echo "$ours" | fps)" -v b="$(echo "$theirs" | fps)" \
  'BEGIN { printf "ratio (quoxel fps / love fps): %.2f (target >= 1)\n", a / b }'
