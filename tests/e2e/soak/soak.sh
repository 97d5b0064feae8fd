#!/bin/bash
# Runs one soak game in a window (a private Xvfb when there is no display)
# and holds the runner's resident memory level. At every line
# "soak: frame N: ..." the game prints, this script reads VmRSS from
# /proc/PID/status (never asking the runner) and prints the sample. It fails
#   - when the last sample exceeds the first by more than 10 %,
#   - when the text after the frame number differs from the first sample's
#     (the counts the game prints must hold level too),
#   - when there are fewer than two samples, or the runner has already ended
#     at a sample,
#   - when the runner reports an error or does not end with status 0 (under
#     the sanitizers, a report or a leak at exit gives another status).
# An error dialog is closed (it would wait for a click), so that the runner
# prints the error and ends. A runner whose resident memory passes
# SOAK_CEILING_MB (default 1024) at a sample, or that still runs after
# SOAK_TIMEOUT seconds (default 240), is stopped at once, so that a leak
# cannot take the shared machine's memory.
#
# usage: soak.sh RUNNER CLOSE_WINDOW GAME_FILE
#   CLOSE_WINDOW: tests/e2e/window/close_window, which closes a window as a
#   window manager's close button does.
set -uo pipefail
runner="$1" close_window="$2" game="$3"
. "$(dirname "$0")/../xvfb_env.sh"
xvfb_env_begin soak
xvfb_start || exit 1
stage_runner "$work" "$runner"
cp "$game" "$work/assets/game.unx"
ceiling_kb=$(( ${SOAK_CEILING_MB:-1024} * 1024 ))
timeout="${SOAK_TIMEOUT:-240}"

# Sets rss to the runner's resident memory in kB, or to nothing once it has
# ended (the status of a process that has ended has no VmRSS line). The file
# is read whole in one go, without starting a process, so that the sample
# follows the game's line closely: read line by line, the shell would seek
# back in it after each line, and the kernel makes the text anew at a seek.
read_resident_kb() {
  local text=""
  rss=""
  IFS= read -r -d '' text < "/proc/$pid/status"
  [[ "$text" == *"VmRSS:"* ]] || return
  read -r rss _ <<< "${text#*VmRSS:}"
} 2>/dev/null

# The runner writes into a pipe this script reads line by line, so a sample
# follows its line at once. SOAK_RUNNER_PRELOAD names libraries preloaded
# into the runner alone.
mkfifo "$work/lines"
launch=("$work/Quoxel")
[ -z "${SOAK_RUNNER_PRELOAD:-}" ] || launch=(env "LD_PRELOAD=$SOAK_RUNNER_PRELOAD" "$work/Quoxel")
"${launch[@]}" > "$work/lines" 2>&1 < /dev/null &
pid=$!

first=0 last=0 samples=0 errors=0 counts="" stopped="" partial=""
deadline=$((SECONDS + timeout))
while true; do
  if [ "$SECONDS" -ge "$deadline" ]; then stopped="still running after $timeout s"; break; fi
  IFS= read -r -t 2 line
  read_status=$?
  if [ "$read_status" -gt 128 ]; then
    # No whole line for 2 s: keep what came of one, and close an error
    # dialog (the runner then prints the error, which counts below).
    partial="$partial$line"
    dialog="$(xdotool search --name '^Code Error\.\.\.$' 2>/dev/null | head -1)"
    [ -z "$dialog" ] || "$close_window" "$dialog"
    continue
  fi
  [ "$read_status" -eq 0 ] || break
  line="$partial$line" partial=""
  printf '%s\n' "$line" >> "$work/output"
  case "$line" in
    "ERROR!!!"*) errors=$((errors + 1)); printf '%s\n' "$line" ;;
    "soak: frame "*)
      read_resident_kb
      if [ -z "$rss" ]; then fail "no sample at '$line': the runner has already ended"; break; fi
      rest="${line#soak: frame }"
      frame="${rest%%:*}" said="${rest#*: }"
      printf 'frame %5s  VmRSS %8d kB  %s\n' "$frame" "$rss" "$said"
      samples=$((samples + 1))
      if [ "$samples" -eq 1 ]; then first="$rss" counts="$said"; fi
      last="$rss"
      [ "$said" = "$counts" ] || fail "frame $frame: '$said' where the first sample had '$counts'"
      if [ "$rss" -gt "$ceiling_kb" ]; then
        stopped="resident memory passed $((ceiling_kb / 1024)) MB at frame $frame"
        break
      fi ;;
  esac
done < "$work/lines"
if [ -n "$stopped" ]; then
  kill -KILL "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
  fail "$stopped: the runner is stopped"
else
  wait "$pid"
  status=$?
  [ "$status" -eq 0 ] || fail "the runner ended with status $status"
fi
[ "$errors" -eq 0 ] || fail "the runner reported $errors errors"
if [ "$samples" -lt 2 ]; then
  fail "$samples samples; the game prints one every 60 frames after its warm-up"
else
  echo "first sample $first kB, last $last kB: $(( (last - first) * 100 / first )) % change"
  [ $((last * 10)) -le $((first * 11)) ] || fail "resident memory grew by more than 10 %"
fi
if [ "$failures" -ne 0 ]; then
  if grep -q '^==[0-9]*==ERROR' "$work/output"; then
    echo "--- the sanitizer's report:"
    sed -n '/^==[0-9]*==ERROR/,$p' "$work/output" | head -n 60
  else
    echo "--- the runner's output, last lines:"
    tail -n 40 "$work/output"
  fi
  exit 1
fi
