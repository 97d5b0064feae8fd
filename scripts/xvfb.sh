# Sourced by the test scripts and tools/gamebuild/run-game.sh (the build puts its text inside build/run-game.sh): starts a private Xvfb on a display number the
# server picks itself (no race with other tests) and stops it on exit. The server does not reset when its
# last client leaves: a script that runs the runner several times would otherwise meet it mid-reset.
#   xvfb_start [extra Xvfb arguments...]   sets DISPLAY
xvfb_pids=()
# A TERM that reaches the server just before it waits for its clients can
# leave it waiting without end, so after five seconds it is killed. A server
# that has already gone is no failure: under `set -e` the kill of an ended
# server would otherwise end the caller's exit trap, and the caller, with 1.
xvfb_stop_all() {
  local pid tries
  for pid in "${xvfb_pids[@]}"; do
    kill "$pid" 2>/dev/null || true
    for tries in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    kill -9 "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  xvfb_pids=()
}
xvfb_start() {
  local fifo number
  fifo="$(mktemp -u /tmp/quoxel-xvfb.XXXXXX)"
  mkfifo "$fifo"
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset "$@" 3>"$fifo" 2>/dev/null &
  xvfb_pids+=($!)
  read -r -t 20 number <"$fifo" || number=""
  rm -f "$fifo"
  if [ -z "$number" ]; then echo "Xvfb did not start" >&2; return 1; fi
  export DISPLAY=":$number"
}
trap xvfb_stop_all EXIT
