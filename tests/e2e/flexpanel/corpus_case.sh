#!/bin/bash
# The corpus through a game: corpus_game.py writes a game that builds every
# tree of tests/flexpanel/corpus with flexpanel_create_node and prints each
# node's box; its lines must be the oracle's (yoga-layout 3.2.1 under node,
# tests/flexpanel/yoga-oracle.mjs) line for line. Exits 77 (skipped) when the
# oracle is not installed (scripts/install-deps.sh installs it).
#
# usage: corpus_case.sh GAMEBUILD RUNNER
set -uo pipefail
gamebuild="$1" runner="$2"
here="$(cd "$(dirname "$0")" && pwd)"
source_dir="$here/../../.."
corpus=("$source_dir"/tests/flexpanel/corpus/*.json)
if [ ! -f "$source_dir/tests/flexpanel/oracle/node_modules/yoga-layout/package.json" ] || ! command -v node > /dev/null; then
  echo "yoga-layout 3.2.1 is not installed: run scripts/install-deps.sh" >&2
  exit 77
fi
work="$(mktemp -d /tmp/quoxel-flexcorpus.XXXXXX)"
. "$source_dir/scripts/xvfb.sh"
trap 'xvfb_stop_all; rm -rf "$work"' EXIT
xvfb_start || exit 1
mkdir -p "$work/stage/assets" "$work/stage/home" "$work/stage/cache"
export HOME="$work/stage/home" XDG_CACHE_HOME="$work/stage/cache"
python3 "$here/corpus_game.py" "$work/corpus.game" "${corpus[@]}" || exit 1
"$gamebuild" "$work/corpus.game" -o "$work/stage/assets/game.unx" || exit 1
cp "$runner" "$work/stage/Quoxel"
timeout -k 2 120 "$work/stage/Quoxel" -headless > "$work/output" 2>&1 < /dev/null
status=$?
sed -n 's/^fp: //p' "$work/output" > "$work/actual"
node "$source_dir/tests/flexpanel/yoga-oracle.mjs" "${corpus[@]}" > "$work/expected" || exit 1
if ! diff -u "$work/expected" "$work/actual"; then
  echo "corpus_case.sh: the game's boxes differ from the oracle's (runner status $status)" >&2
  grep -v '^fp: ' "$work/output" | tail -20 >&2
  exit 1
fi
[ "$status" -eq 0 ] || { echo "corpus_case.sh: the runner ended with status $status" >&2; exit 1; }
echo "$(wc -l < "$work/actual") boxes of ${#corpus[@]} trees match the oracle"
