#!/bin/bash
# Runs every scene of the scene benchmark and its LOVE twin under one private
# Xvfb, alternating ours and LOVE's three times a scene (RUNS=n for more),
# and prints each side's best frames per second and the ratio (ours /
# LOVE's; target: at least 1 in every scene), then the best CPU time a frame
# of each side and its ratio (LOVE's / ours, above 1 when ours spends
# less), a second view of the same runs; under heavy load both swing. Not a
# test; run it on a quiet machine, pinned for steadier figures:
# taskset -c 2,3 bench/scene/run.sh
# usage: bench/scene/run.sh [BUILD_DIR [SCENE...]]   (bench_scene --list names the scenes)
set -uo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
bench=bench_scene
. "$here/../support/love-twin.sh"
love_twin_setup "$@"
fps() { sed -n 's/.*frames: \([0-9.]*\) fps.*/\1/p'; }
cpu() { sed -n 's/.*cpu \([0-9.]*\) ms a frame.*/\1/p'; }
for scene in "${scenes[@]}"; do
  ours_best=0 theirs_best=0 ours_cpu="" theirs_cpu=""
  for ((run = 1; run <= runs; ++run)); do
    love_twin_run "$scene"
    ours_best="$(best "$ours_best" "$(echo "$ours" | fps)")"
    theirs_best="$(best "$theirs_best" "$(echo "$theirs" | fps)")"
    ours_cpu="$(least "$ours_cpu" "$(echo "$ours" | cpu)")"
    theirs_cpu="$(least "$theirs_cpu" "$(echo "$theirs" | cpu)")"
  done
  awk -v s="$scene" -v a="$ours_best" -v b="$theirs_best" \
    'BEGIN { printf "ratio %s: quoxel %.1f fps, love %.1f fps: %.2f (target >= 1)\n", s, a, b, a / b }'
  awk -v s="$scene" -v a="$ours_cpu" -v b="$theirs_cpu" \
    'BEGIN { printf "cpu ratio %s: quoxel %.2f ms, love %.2f ms a frame: %.2f\n", s, a, b, b / a }'
done
