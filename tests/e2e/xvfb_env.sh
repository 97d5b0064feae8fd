# Sourced by the end-to-end scripts that open windows: a private Xvfb (see
# scripts/xvfb.sh), a scratch folder removed on exit, failure counting, and
# the runner staged in a bundle of its own and watched through its log.
#   xvfb_env_begin NAME       makes $work (/tmp/quoxel-NAME.XXXXXX); on exit
#                             xvfb_env_cleanup stops Xvfb and removes it
#   fail MESSAGE              counts a failure in $failures and goes on
#   stage_runner DIR RUNNER   DIR/Quoxel with DIR/assets, a private HOME and cache
#   wait_for_log TEXT PID TRIES DELAY
#                             until $out holds TEXT; gives up early when PID ends
#   window_titled TITLE TRIES DELAY
#                             prints the id of the window with exactly that title
#   run_until_ten_frames      the runner staged in $work, until its game has
#                             drawn ten frames (pid in $pid, log in $out)
#   run_debug_until TEXT TITLE
#                             the same with -debug, until the game has logged
#                             TEXT; then focuses its window TITLE (id in $wid)
#   expect_pixel X Y RRGGBB WHAT
#                             fails unless window $wid shows RRGGBB at (X, Y),
#                             read by the program in $read_pixel
#   expect_pixels             the same for each "X Y RRGGBB WHAT" line of stdin
#   close_and_wait            closes window $wid by $close_window, waits for
#                             $pid and fails on a status other than 0
#   report MESSAGE            on any failure prints $out and exits 1; else
#                             prints MESSAGE
. "$(dirname "${BASH_SOURCE[0]}")/../../scripts/xvfb.sh"

xvfb_env_cleanup() { xvfb_stop_all; rm -rf "$work"; }
xvfb_env_begin() {
  work="$(mktemp -d "/tmp/quoxel-$1.XXXXXX")"
  trap xvfb_env_cleanup EXIT
}

failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

stage_runner() {
  mkdir -p "$1/assets" "$1/home" "$1/cache"
  cp "$2" "$1/Quoxel"
  export HOME="$1/home" XDG_CACHE_HOME="$1/cache"
}

wait_for_log() {
  for _ in $(seq "$3"); do
    grep -q -- "$1" "$out" && return 0
    kill -0 "$2" 2>/dev/null || break
    sleep "$4"
  done
  # The process may have logged the text just before it ended.
  grep -q -- "$1" "$out"
}

window_titled() {
  local id
  for _ in $(seq "$2"); do
    id="$(xdotool search --name "^$1\$" | head -1)"
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep "$3"
  done
  echo "FAIL: no window titled '$1'" >&2; return 1
}

run_until_ten_frames() {
  out="$work/output"
  timeout -k 2 120 "$work/Quoxel" >"$out" 2>&1 </dev/null &
  pid=$!
  wait_for_log "ten frames drawn" "$pid" 600 0.1 ||
    { cat "$out"; echo "FAIL: the game did not draw ten frames" >&2; exit 1; }
}

run_debug_until() {
  out="$work/output"
  : >"$out"
  timeout -k 2 120 "$work/Quoxel" -debug >"$out" 2>&1 </dev/null &
  pid=$!
  wait_for_log "$1" "$pid" 100 0.1 ||
    { cat "$out"; echo "FAIL: the game did not log '$1'" >&2; exit 1; }
  wid="$(window_titled "$2" 20 0.1)" || { cat "$out"; kill "$pid"; exit 1; }
  xdotool windowfocus --sync "$wid"
}

expect_pixel() {
  local pixel
  pixel="$("$read_pixel" "$wid" "$1" "$2")"
  [ "$pixel" = "$3" ] || fail "$4: pixel at $1 $2 is $pixel, not $3"
}

expect_pixels() {
  local x y want what
  while read -r x y want what; do expect_pixel "$x" "$y" "$want" "$what"; done
}

close_and_wait() {
  local status
  "$close_window" "$wid"
  wait "$pid"; status=$?
  [ "$status" = 0 ] || fail "the runner ended with status $status"
}

report() {
  if [ "$failures" -gt 0 ]; then
    echo "--- runner output"; cat "$out"
    exit 1
  fi
  echo "$1"
}
