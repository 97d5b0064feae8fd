#!/bin/bash
# Runs every scene of the particle benchmark and its LOVE twin under one
# private Xvfb, alternating ours and LOVE's three times a scene (RUNS=n for
# more), and prints each side's best update and draw times a frame and the
# ratios (ours / LOVE's; targets: update at most 1.0, draw at most 1.3).
# Not a test; run it briefly and pinned:
# taskset -c 0,1 bench/particles/run.sh
# usage: bench/particles/run.sh [BUILD_DIR [SCENE...]]
set -uo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="${1:-$here/../../build}"
shift || true
. "$here/../../scripts/xvfb.sh"
trap 'xvfb_stop_all' EXIT
command -v love >/dev/null || { echo "love is not installed (Debian package love)" >&2; exit 1; }
if [ -z "${DISPLAY:-}" ]; then xvfb_start || exit 1; fi
export XDG_RUNTIME_DIR="${XDG_RUNTIME_DIR:-$(mktemp -d)}"
export LP_NUM_THREADS="${LP_NUM_THREADS:-$(nproc)}"
runs="${RUNS:-3}"
scenes=("$@")
if [ "${#scenes[@]}" = 0 ]; then
  mapfile -t scenes < <("$build/bench_particles" --list)
fi
field() { sed -n "s/.* $1 \([0-9.]*\) ms.*/\1/p"; }
least() { awk -v a="$1" -v b="$2" 'BEGIN { print (a == "" || b + 0 < a + 0) ? b : a }'; }
for scene in "${scenes[@]}"; do
  ou="" od="" tu="" td=""
  for ((run = 1; run <= runs; ++run)); do
    ours="$("$build/bench_particles" --scene "$scene" "$here" | grep '^quoxel')" || { echo "bench_particles $scene failed" >&2; exit 1; }
    theirs="$(love "$here/love" "$scene" 2>/dev/null | grep '^love')" || { echo "the LOVE scene $scene failed" >&2; exit 1; }
    echo "$ours"
    echo "$theirs"
    ou="$(least "$ou" "$(echo "$ours" | field update)")"
    od="$(least "$od" "$(echo "$ours" | field draw)")"
    tu="$(least "$tu" "$(echo "$theirs" | field update)")"
    td="$(least "$td" "$(echo "$theirs" | field draw)")"
  done
  awk -v s="$scene" -v a="$ou" -v b="$tu" \
    'BEGIN { printf "ratio %s update: quoxel %.3f ms, love %.3f ms: %.2f (target <= 1.0)\n", s, a, b, a / b }'
  awk -v s="$scene" -v a="$od" -v b="$td" \
    'BEGIN { printf "ratio %s draw: quoxel %.3f ms, love %.3f ms: %.2f (target <= 1.3)\n", s, a, b, a / b }'
done
