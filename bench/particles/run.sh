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
bench=bench_particles
. "$here/../support/love-twin.sh"
love_twin_setup "$@"
field() { sed -n "s/.* $1 \([0-9.]*\) ms.*/\1/p"; }
for scene in "${scenes[@]}"; do
  ou="" od="" tu="" td=""
  for ((run = 1; run <= runs; ++run)); do
    love_twin_run "$scene"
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
