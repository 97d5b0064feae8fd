#!/bin/bash
# Stages a game file for a run and runs the runner on it:
#   <stage>/Quoxel               a copy of the runner (it changes to its own
#                                directory, so a symlink would not do)
#   <stage>/assets/game.unx      the game (plus any --file)
#   <stage>/assets/game.zzdebug  the game's debug-information file, when the
#                                builder wrote one beside it (the runner
#                                looks for it under the game file's name)
#   HOME, XDG_CACHE_HOME         fresh directories inside <stage>
# The game saves into HOME/.config/<project name>/; that is inside the stage,
# and goes with it, unless --save puts it elsewhere. After the run the
# helper says where the game's saves are. The runner's output goes to
# standard output; the result can be checked.
#
# usage: run-game.sh [options] GAME_FILE [-- RUNNER_ARGUMENTS...]
#   --runner PATH     the runner (default: Quoxel beside this script, else
#                     build/Quoxel of the repository the script is in)
#   --file PATH       also put PATH into assets/ (repeatable: options.ini,
#                     audiogroupN.dat, ...)
#   --save DIR        DIR (made when missing) is the game's save area, so what
#                     the game saves is kept from run to run
#   --expect TEXT     the output must contain TEXT (repeatable)
#   --reject TEXT     the output must not contain TEXT (repeatable)
#   --status N        the exit status must be N (default: not checked)
#   --until TEXT      stop the runner once TEXT appears in its output; the
#                     status is then not checked
#   --timeout SEC     stop the runner after SEC seconds (default 60); a
#                     timeout fails unless --until matched
#   --keep            keep the stage directory (its path is printed)
# Without DISPLAY the runner runs on a private Xvfb. Exit status: 0 when every
# check holds, 1 otherwise.
#
# The build writes build/run-game.sh, this script with scripts/xvfb.sh put in
# place of the line that sources it, so that the copy runs on its own: copied
# into a folder with the runner, it needs nothing of the repository.
set -uo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
runner="$here/Quoxel"
[ -x "$runner" ] || runner="$here/../../build/Quoxel"
files=() expects=() rejects=() status="" until="" timeout=60 keep=0 game="" save=""
while [ $# -gt 0 ]; do
  case "$1" in
    --runner) runner="$2"; shift 2 ;;
    --file) files+=("$2"); shift 2 ;;
    --save) save="$2"; shift 2 ;;
    --expect) expects+=("$2"); shift 2 ;;
    --reject) rejects+=("$2"); shift 2 ;;
    --status) status="$2"; shift 2 ;;
    --until) until="$2"; shift 2 ;;
    --timeout) timeout="$2"; shift 2 ;;
    --keep) keep=1; shift ;;
    --) shift; break ;;
    -*) echo "run-game.sh: unknown option $1" >&2; exit 2 ;;
    *) if [ -n "$game" ]; then echo "run-game.sh: one game file only" >&2; exit 2; fi
       game="$1"; shift ;;
  esac
done
if [ -z "$game" ] || [ ! -f "$game" ] || [ ! -x "$runner" ]; then
  echo "run-game.sh: need an existing GAME_FILE and runner ($runner)" >&2
  exit 2
fi

# The runner saves into HOME/.config/<project name>/, the name being the text
# the header (the first chunk) refers to at 0x28; a name that cannot name a
# directory gives no save area.
project_name() {
  local tag ref
  tag="$(head -c 12 "$1" | tail -c 4)"
  case "$tag" in GEN8|GEN7|GENL) ;; *) return 0 ;; esac
  ref="$(od -An -tu4 --endian=little -j 56 -N 4 "$1" | tr -d ' ')"
  [ -n "$ref" ] && [ "$ref" -gt 0 ] || return 0
  tail -c "+$((ref + 1))" "$1" | head -c 4096 | tr '\0' '\n' | head -n 1
}
name="$(project_name "$game")"
case "$name" in ""|.|..|*/*|*\\*) name="" ;; esac
if [ -n "$save" ]; then
  mkdir -p "$save" && save="$(cd "$save" && pwd)" || { echo "run-game.sh: cannot make $save" >&2; exit 2; }
fi

stage="$(mktemp -d /tmp/quoxel-run.XXXXXX)"
. "$here/../../scripts/xvfb.sh"
cleanup() {
  xvfb_stop_all
  if [ "$keep" = 1 ]; then echo "stage kept: $stage"; else rm -rf "$stage"; fi
}
trap cleanup EXIT
if [ -z "${DISPLAY:-}" ]; then xvfb_start || exit 1; fi
mkdir -p "$stage/assets" "$stage/home" "$stage/cache"
area="$stage/home/.config/$name"
if [ -n "$name" ] && [ -n "$save" ]; then
  mkdir -p "$stage/home/.config" && ln -s "$save" "$area"
  area="$save"
fi
cp "$runner" "$stage/Quoxel"
cp "$game" "$stage/assets/game.unx"
case "$(basename "$game")" in
  *.*) debug_file="${game%.*}.zzdebug"; [ ! -f "$debug_file" ] || cp "$debug_file" "$stage/assets/game.zzdebug" ;;
esac
for f in "${files[@]}"; do cp "$f" "$stage/assets/"; done
export HOME="$stage/home" XDG_CACHE_HOME="$stage/cache"
log="$stage/output.log"

# A session of its own, so that stopping it reaches the runner's children too.
setsid "$stage/Quoxel" "$@" >"$log" 2>&1 &
pid=$!
stopped="" rc=0
deadline=$((SECONDS + timeout))
while kill -0 "$pid" 2>/dev/null; do
  if [ -n "$until" ] && grep -qF -- "$until" "$log"; then stopped="until"; break; fi
  if [ "$SECONDS" -ge "$deadline" ]; then stopped="timeout"; break; fi
  sleep 0.1
done
if [ -n "$stopped" ]; then
  kill -TERM -- "-$pid" 2>/dev/null
  for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  kill -KILL -- "-$pid" 2>/dev/null
fi
wait "$pid"; rc=$?
cat "$log"

if [ -z "$name" ]; then
  echo "run-game.sh: the game's project name names no directory, so it saves into the stage, beside the runner"
else
  note=""
  [ -d "$area" ] && [ -n "$(ls -A "$area")" ] || note=" (nothing saved there yet)"
  if [ -z "$save" ] && [ "$keep" = 0 ]; then note="$note (removed with the stage; --save DIR keeps them)"; fi
  echo "run-game.sh: the game's saves are in ${area%/}/$note"
fi

ok=1
fail() { echo "run-game.sh: $*" >&2; ok=0; }
if [ "$stopped" = timeout ]; then fail "the runner was stopped after ${timeout}s"; fi
if [ -n "$until" ] && [ "$stopped" != until ] && ! grep -qF -- "$until" "$log"; then
  fail "the output never showed: $until"
fi
if [ -n "$status" ] && [ "$stopped" != until ] && [ "$rc" != "$status" ]; then
  fail "exit status $rc, expected $status"
fi
for text in "${expects[@]}"; do grep -qF -- "$text" "$log" || fail "missing in the output: $text"; done
for text in "${rejects[@]}"; do ! grep -qF -- "$text" "$log" || fail "unexpected in the output: $text"; done
[ "$ok" = 1 ]
