#!/bin/bash
# Traces the GL calls of vertex_trace.unx with apitrace under a private Xvfb
# and checks the draws in the dump: the 20,000-vertex list is drawn as
# 16,383 + 3,617 vertices (a multiple of 3 per piece), and the frozen buffer
# is drawn from its own bound buffer object.
# usage: vertex_trace_test.sh RUNNER GAME
set -uo pipefail
runner="$1" game="$2"
. "$(dirname "$0")/../xvfb_env.sh"
xvfb_env_begin vertex-trace
command -v apitrace >/dev/null || { echo "apitrace is not installed" >&2; exit 1; }

xvfb_start || exit 1
stage_runner "$work" "$runner"
cp "$game" "$work/assets/game.unx"
out="$work/output"
(cd "$work" && timeout -k 2 120 apitrace trace --api gl -o "$work/game.trace" ./Quoxel >"$out" 2>&1 </dev/null)
status=$?
[ "$status" = 0 ] || fail "the traced runner ended with status $status"
grep -qF "frozen 0" "$out" || fail "vertex_freeze did not answer 0"
grep -qF "submitted" "$out" || fail "the game did not reach its end"

apitrace dump --color=never "$work/game.trace" > "$work/dump" 2>/dev/null || fail "apitrace dump failed"
draws="$(grep -E 'glDrawArrays\(' "$work/dump")"
counts="$(sed -nE 's/.*glDrawArrays\(mode = GL_TRIANGLES, first = [0-9]+, count = ([0-9]+)\).*/\1/p' <<<"$draws" | tr '\n' ' ')"
case " $counts" in
  *" 16383 3617 "*) ;;
  *) fail "the list was not drawn as 16383 + 3617 (triangle draws: $counts)" ;;
esac
# The frozen draw: its buffer object is bound (not 0) when glDrawArrays runs.
awk '
  /glBindBuffer\(target = GL_ARRAY_BUFFER, buffer = / { match($0, /buffer = [0-9]+/); bound = substr($0, RSTART + 9, RLENGTH - 9) + 0 }
  /glDrawArrays\(/ && bound > 0 && /count = 3\)/ { found = 1 }
  END { exit found ? 0 : 1 }' "$work/dump" || fail "no draw of 3 vertices from a bound buffer object"
grep -qE 'glGetError\(\) = GL_(INVALID|OUT_OF)' "$work/dump" && fail "a GL error was left set"

if [ "$failures" -gt 0 ]; then
  echo "--- runner output"; cat "$out"
  echo "--- draws"; grep -E 'glDrawArrays|glBindBuffer' "$work/dump" | tail -20
  exit 1
fi
echo "vertex trace test passed"
