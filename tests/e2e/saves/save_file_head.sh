#!/bin/bash
# game_save writes the stream itself, uncompressed: the file a game saved
# begins with the stream's version, 852 as a little-endian s32, which xxd
# prints as 54030000.
# usage: save_file_head.sh GAMEBUILD RUNNER GAME  (GAME saves "Save.dat")
set -uo pipefail
gamebuild="$1" runner="$2" game="$3"
work="$(mktemp -d /tmp/quoxel-save-head.XXXXXX)"
. "$(dirname "$0")/../../../scripts/xvfb.sh"
trap 'xvfb_stop_all; rm -rf "$work"' EXIT
xvfb_start || exit 1
mkdir -p "$work/stage/assets" "$work/stage/home" "$work/stage/cache"
cp "$runner" "$work/stage/Quoxel"
"$gamebuild" "$game" -o "$work/stage/assets/game.unx" || exit 1
HOME="$work/stage/home" XDG_CACHE_HOME="$work/stage/cache" \
  timeout -k 2 120 "$work/stage/Quoxel" -headless > "$work/output" 2>&1 < /dev/null
# The save area lower-cases the names it maps.
file="$work/stage/home/.config/Game/save.dat"
head="$(xxd -l4 -p "$file" 2>/dev/null)"
if [ "$head" != "54030000" ]; then
  echo "save_file_head.sh: $file begins with '$head', not 54030000" >&2
  cat "$work/output" >&2
  exit 1
fi
