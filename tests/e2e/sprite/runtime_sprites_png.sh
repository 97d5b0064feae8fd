#!/bin/bash
# Runs the runtime_sprites case game once more and checks the PNG files it
# saved with outside tools: pngcheck must accept them, identify must see an
# 8-bit RGBA image of the frame's or the strip's size, and PIL must read the
# same pixels as the source strip holds at those places.
# usage: runtime_sprites_png.sh GAMEBUILD RUNNER
set -uo pipefail
gamebuild="$1" runner="$2"
here="$(cd "$(dirname "$0")" && pwd)"
. "$here/../xvfb_env.sh"
xvfb_env_begin sprite-png
xvfb_start || exit 1
stage_runner "$work" "$runner"
cp "$here/cases/strip100x20.png" "$work/assets/strip100x20.png"
cp "$here/cases/strip100x20.png" "$work/assets/broken.zzs"
"$(dirname "$gamebuild")/zzsbuild" "$here/cases/square.json" -o "$work/assets/square.zzs" || exit 1
"$gamebuild" "$here/cases/runtime_sprites.game" -o "$work/assets/game.unx" || exit 1
timeout -k 2 60 "$work/Quoxel" -headless > "$work/output" 2>&1 < /dev/null
grep -q "41 passed, 0 failed" "$work/output" || fail "the game's own checks failed"
saves="$work/home/.config/Game"
check_png() {
  local file="$1" size="$2" left="$3"
  [ -f "$file" ] || { fail "$file was not written"; return; }
  pngcheck -q "$file" > /dev/null || fail "pngcheck refuses $file"
  local seen
  seen="$(identify -format '%m %wx%h %z' "$file")"
  [ "$seen" = "PNG $size 8" ] || fail "identify sees '$seen' in $file, not 'PNG $size 8'"
  /usr/bin/python3 - "$file" "$here/cases/strip100x20.png" "$left" <<'PY' || fail "the pixels of $file differ from the source"
import sys
from PIL import Image
saved = Image.open(sys.argv[1]).convert("RGBA")
source = Image.open(sys.argv[2]).convert("RGBA")
left = int(sys.argv[3])
w, h = saved.size
for y in range(h):
    for x in range(w):
        if saved.getpixel((x, y)) != source.getpixel((left + x, y)):
            print(f"pixel {x},{y}: {saved.getpixel((x, y))} != {source.getpixel((left + x, y))}")
            sys.exit(1)
PY
}
check_png "$saves/frames/frame1.png" 33x20 33
check_png "$saves/strip.png" 99x20 0
if [ "$failures" -gt 0 ]; then
  echo "--- runner output"; cat "$work/output"
  exit 1
fi
echo "runtime sprite PNGs: all checks passed"
