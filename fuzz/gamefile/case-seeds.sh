#!/bin/bash
# Builds every game of an end-to-end case file into seeds of the fuzz corpus.
# A case file's "#=== NAME" lines split it into games that share the text
# before the first such line (as tests/e2e/run_case.sh reads it); a game is
# written as PREFIX_NNN.unx, and STAMP is touched once all are built.
#
# usage: case-seeds.sh GAMEBUILD CASE.game PREFIX STAMP
set -euo pipefail
gamebuild="$1" case_file="$2" prefix="$3" stamp="$4"

mkdir -p "$(dirname "$prefix")"
# A file of one game is built where it lies, so that what it includes is found.
if ! grep -q '^#=== ' "$case_file"; then
  "$gamebuild" "$case_file" -o "${prefix}.unx"
  touch "$stamp"
  exit 0
fi

work="$(mktemp -d /tmp/quoxel-seeds.XXXXXX)"
trap 'rm -rf "$work"' EXIT
awk -v dir="$work" '
  /^#=== / { n++; next }
  n == 0 { prelude = prelude $0 "\n"; next }
  { body[n] = body[n] $0 "\n" }
  END {
    if (n == 0) n = 1
    for (i = 1; i <= n; i++) {
      file = sprintf("%s/game%03d.game", dir, i)
      printf "%s%s", prelude, body[i] > file
      close(file)
    }
  }' "$case_file"

# The images a case's games name by file stand beside the case file.
find "$(dirname "$case_file")" -maxdepth 1 \( -name '*.png' -o -name '*.qoif' -o -name '*.gif' -o -name '*.jpg' \) \
  -exec cp {} "$work/" \;

for game in "$work"/game*.game; do
  number="$(basename "$game" .game)"
  "$gamebuild" "$game" -o "${prefix}_${number#game}.unx"
done
touch "$stamp"
