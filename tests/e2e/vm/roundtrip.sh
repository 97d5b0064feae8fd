#!/bin/bash
# Assembles every VM test case (each of its games), disassembles the game
# file, assembles the text again and checks that both game files are the
# same byte for byte, and that the second disassembly equals the first.
#
# usage: roundtrip.sh GAMEBUILD CASE.game...
set -uo pipefail
gamebuild="$1"
shift
work="$(mktemp -d /tmp/quoxel-vm-roundtrip.XXXXXX)"
trap 'rm -rf "$work"' EXIT
failed=0
for case_file in "$@"; do
  rm -f "$work"/game*.game
  awk -v dir="$work" '
    /^#=== / { n++; next }
    n == 0 { prelude = prelude $0 "\n"; next }
    { body[n] = body[n] $0 "\n" }
    END { if (n == 0) n = 1
          for (i = 1; i <= n; i++) { f = sprintf("%s/game%03d.game", dir, i); printf "%s%s", prelude, body[i] > f; close(f) } }
  ' "$case_file"
  for game in "$work"/game*.game; do
    what="$(basename "$case_file") $(basename "$game")"
    "$gamebuild" "$game" -o "$work/first.unx" 2>/dev/null || continue   # cases that test builder errors
    if ! "$gamebuild" --disasm "$work/first.unx" > "$work/first.asm"; then echo "$what: disassembly failed"; failed=1; continue; fi
    if ! "$gamebuild" "$work/first.asm" -o "$work/second.unx"; then echo "$what: the disassembly does not assemble"; failed=1; continue; fi
    if ! cmp -s "$work/first.unx" "$work/second.unx"; then echo "$what: the game files differ"; failed=1; continue; fi
    "$gamebuild" --disasm "$work/second.unx" > "$work/second.asm"
    if ! diff -q "$work/first.asm" "$work/second.asm" > /dev/null; then echo "$what: the disassemblies differ"; failed=1; fi
  done
done
exit $failed
