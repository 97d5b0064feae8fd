#!/bin/bash
# Runs the churn benchmark and its LOVE twin, one shape and count at a time,
# each in a fresh process, and prints both sides' lines and the ratios:
# resident level (target <= 1.10 after the warm-up), the collector's worst
# step against 1 ms (the target at 10,000 a frame), and the resident bytes of
# a live instance against a Lua table of the same fields (target <= 2). Not a
# test; run it on a quiet machine. Each of our games runs three times: the
# level is the first run's, the worst step takes each frame's least step
# over the three (least_steps.py), as a virtual machine's host slows a step
# now and then by many times whatever it does.
# usage: bench/churn/run.sh [FRAMES [BUILD_DIR]]   (FRAMES 36000 by default:
#        an hour at 10 frames a second; give fewer for a quick try)
set -uo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
frames="${1:-36000}"
build="${2:-$here/../../build}"
command -v love >/dev/null || { echo "love is not installed (Debian package love)" >&2; exit 1; }
export XDG_RUNTIME_DIR="${XDG_RUNTIME_DIR:-$(mktemp -d)}"
steps="$(mktemp -d)"
trap 'rm -rf "$steps"' EXIT
field() { sed -n "s/.*$1 \([0-9.]*\).*/\1/p" | tail -1; }
for count in 1000 10000 50000; do
  for shape in own with holder bare; do
    ours="$("$build/bench_churn" --shape "$shape" --count "$count" --frames "$frames" --steps "$steps/1" "$here" 2>/dev/null | grep '^quoxel')"
    for run in 2 3; do
      "$build/bench_churn" --shape "$shape" --count "$count" --frames "$frames" --steps "$steps/$run" "$here" >/dev/null 2>&1
    done
    least="$("$here/least_steps.py" "$shape $count" "$steps/1" "$steps/2" "$steps/3")"
    theirs="$(love "$here/love" "$shape" "$count" "$frames" 2>/dev/null | grep '^love')"
    echo "$ours"
    echo "$least"
    echo "$theirs"
    awk -v a="$(echo "$ours" | field level)" -v b="$(echo "$theirs" | field level)" \
        -v w="$(echo "$least" | sed -n 's/.*worst \([0-9.]*\) ms by wall.*/\1/p')" \
        -v u="$(echo "$least" | sed -n 's/.*), \([0-9.]*\) ms of the main.*/\1/p')" \
        -v p="$(echo "$least" | field "percentile")" -v c="$count" \
      'BEGIN { printf "ratio %s %d: level quoxel %.3f, love %.3f (target <= 1.10); collector worst step / 1 ms, each frame the least of 3 runs: %.2f%s (main thread CPU %.2f, 99th percentile %.2f)\n",
               "'"$shape"'", c, a, b, w, (c == 10000 ? " (target <= 1)" : ""), u, p }'
  done
done
ours="$("$build/bench_churn" --live 100000 "$here" 2>/dev/null | grep '^quoxel')"
theirs="$(love "$here/love" live 100000 2>/dev/null | grep '^love')"
fields="$(love "$here/love" live-fields 100000 2>/dev/null | grep '^love')"
echo "$ours"
echo "$theirs"
echo "$fields"
bytes() { sed -n 's/.*: \([0-9.]*\) resident bytes.*/\1/p'; }
# An instance carries every built-in variable a script can read, so the
# target compares it with a table holding those same fields; the ratio to a
# bare four-field table is printed beside it, as that is what a LOVE game
# would make for a bullet.
awk -v a="$(echo "$ours" | bytes)" -v b="$(echo "$theirs" | bytes)" -v c="$(echo "$fields" | bytes)" \
  'BEGIN { printf "ratio (bytes per live instance / per Lua table of the same fields): %.2f (target <= 2); / per table {x, y, dx, dy}: %.2f\n", a / c, a / b }'
