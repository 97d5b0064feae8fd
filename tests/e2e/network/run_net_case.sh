#!/bin/bash
# Runs one network case (tests/e2e/run_case.sh) inside a new user and
# network namespace holding only the loopback interface, so the game's
# servers, which listen on every address, are reachable from nowhere else.
# The case's peer, CASE.peer.py, starts first; the game runs once it has
# printed "READY", and the case fails unless the peer then ends with 0.
# Lines with times in them are compared with the times taken out.
#
# usage: run_net_case.sh GAMEBUILD RUNNER CASE.game CASE.expected
set -uo pipefail
if [ -z "${QX_IN_NET_NAMESPACE:-}" ]; then
  # The X server starts out here, where its display number is chosen
  # against every other test's: servers in namespaces of their own would all
  # take display 0 and overwrite one another's compiled keymaps. Its socket
  # in /tmp/.X11-unix serves the game inside the namespace too.
  . "$(dirname "$0")/../../../scripts/xvfb.sh"
  xvfb_start || exit 1
  env QX_IN_NET_NAMESPACE=1 QX_CASE_DISPLAY="$DISPLAY" unshare -rn bash "$0" "$@"
  status=$?
  xvfb_stop_all
  exit "$status"
fi
ip link set lo up || exit 1
case_file="$3"
peer="${case_file%.game}.peer.py"
peer_out="$(mktemp /tmp/quoxel-peer.XXXXXX)"
trap 'rm -f "$peer_out"' EXIT
peer_pid=""
if [ -f "$peer" ]; then
  # A peer may build the case itself, to check what the runner reports
  # against the builder's own output.
  QX_GAMEBUILD="$1" python3 "$peer" > "$peer_out" 2>&1 &
  peer_pid=$!
  for _ in $(seq 1 100); do
    grep -q '^READY' "$peer_out" && break
    sleep 0.1
  done
fi
# The synchronous connect names its descriptor, whatever number it got.
export QX_CASE_FILTER='s/ at t=[0-9]*/ at t=T/; s/(start=[0-9]*, now=[0-9]*)/(start=S, now=N)/; s/^Socket([0-9]*): Synchronous/Socket(D): Synchronous/'
bash "$(dirname "$0")/../run_case.sh" "$@"
status=$?
if [ -n "$peer_pid" ]; then
  for _ in $(seq 1 300); do
    kill -0 "$peer_pid" 2>/dev/null || break
    sleep 0.1
  done
  kill "$peer_pid" 2>/dev/null
  wait "$peer_pid"
  peer_status=$?
  if [ "$peer_status" != 0 ]; then
    echo "run_net_case.sh: the peer of $case_file ended with $peer_status:" >&2
    cat "$peer_out" >&2
    status=1
  fi
fi
exit "$status"
