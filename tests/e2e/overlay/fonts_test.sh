#!/bin/bash
# Runs the runner with -debug on fonts.unx under a private Xvfb, twice. The
# game merges the Greek glyphs of DejaVuSans.ttf into the overlay's font and
# shows a line of twelve omegas above a line of twelve question marks.
# With the font file in the game's folder the omegas are drawn from it: the
# line's lit width is the one ImageMagick gives twelve omegas of DejaVu Sans
# at that size (13 pixels from ascender to descender, read from the font's
# own tables), and it differs from the question marks. Without the file the
# GUI has no omega and draws its question mark for each: both lines match.
# usage: fonts_test.sh RUNNER GAME CLOSE_WINDOW
set -uo pipefail
runner="$1" game="$2" close_window="$3"
font=/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf
. "$(dirname "$0")/../xvfb_env.sh"
xvfb_env_begin fonts

[ -r "$font" ] || { echo "FAIL: $font is missing (fonts-dejavu-core)" >&2; exit 1; }
xvfb_start || exit 1
stage_runner "$work" "$runner"
cp "$game" "$work/assets/game.unx"

# The view sits at (100, 100); the omegas' line lies in rows 150..163 and
# the question marks' in rows 167..180 of the window.
omegas=300x14+100+150 marks=300x14+100+167
shoot() { # FILE
  run_debug_until "ten frames drawn" "Fonts E2E"
  sleep 0.3
  import -window "$wid" "$1"
  close_and_wait
}
lit_width() { # SHOT GEOMETRY: the width of the line's lit pixels
  convert "$1" -crop "$2" +repage -threshold 30% -trim -format %w info:
}
line_difference() { # SHOT: pixels differing between the two lines
  convert "$1" -crop "$omegas" +repage "$work/a.png"
  convert "$1" -crop "$marks" +repage "$work/b.png"
  compare -metric AE "$work/a.png" "$work/b.png" null: 2>&1
}

# Bundle files are looked up by their names in lower case.
cp "$font" "$work/assets/dejavusans.ttf"
shoot "$work/with.png"
pixel_size="$(python3 - "$font" <<'PY'
import struct, sys
data = open(sys.argv[1], 'rb').read()
tables = {}
for i in range(struct.unpack('>H', data[4:6])[0]):
    tag, _, offset, _ = struct.unpack('>4sIII', data[12 + 16 * i:28 + 16 * i])
    tables[tag] = offset
units = struct.unpack('>H', data[tables[b'head'] + 18:tables[b'head'] + 20])[0]
ascender, descender = struct.unpack('>hh', data[tables[b'hhea'] + 4:tables[b'hhea'] + 8])
print(13 * units / (ascender - descender))
PY
)"
expected="$(convert -density 72 -font "$font" -pointsize "$pixel_size" label:"ΩΩΩΩΩΩΩΩΩΩΩΩ" -trim -format %w info:)"
got="$(lit_width "$work/with.png" "$omegas")"
# ImageMagick rounds each advance to a whole pixel, the GUI does not.
[ "$got" -ge $((expected - 8)) ] && [ "$got" -le $((expected + 8)) ] ||
  fail "the omegas are $got pixels wide, DejaVu Sans gives $expected"
differing="$(line_difference "$work/with.png")"
[ "${differing%%.*}" -gt 100 ] 2>/dev/null || fail "the omegas look like the question marks ($differing pixels differ)"

rm "$work/assets/dejavusans.ttf"
shoot "$work/without.png"
differing="$(line_difference "$work/without.png")"
[ "${differing%%.*}" = 0 ] || fail "without the font the omegas are not question marks ($differing pixels differ)"
[ "$(lit_width "$work/without.png" "$marks")" = "$(lit_width "$work/with.png" "$marks")" ] ||
  fail "the question marks changed with the font"

report "overlay fonts e2e: DejaVu Sans omegas drawn ($got pixels wide, $expected expected), question marks without the file"
