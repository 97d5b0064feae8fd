#!/bin/bash
# Runs two copies of one game at once, sides "a" and "b", talking reliable
# UDP through the lossy, reordering proxy of the network unit tests, inside
# a new user and network namespace holding only the loopback interface (so
# the fixed ports below are free however many copies of the test run).
#
# Side a listens on 6611 and sends to the proxy's 6601, which passes to side
# b on 6612; side b sends to 6602, which passes to side a. Each side sends
# a0..a49 (or b0..b49) and prints "got TEXT" for every message it receives.
# Once both have printed 50 such lines (waited for, at most 75 s), they run
# four seconds more, so that a late duplicate would still be printed; then
# each is sent an unsequenced "stop" straight from here and ends itself.
# The test passes when each side printed the other's 50 messages exactly
# once and both ended with status 0.
#
# usage: run_game_pair.sh GAMEBUILD RUNNER CASE.game PROXY.py
set -uo pipefail
if [ -z "${QX_IN_NET_NAMESPACE:-}" ]; then
  # The X server starts out here, where its display number is chosen
  # against every other test's: servers in namespaces of their own would all
  # take display 0 and overwrite one another's compiled keymaps. Its socket
  # in /tmp/.X11-unix serves the games inside the namespace too.
  . "$(dirname "$0")/../../../scripts/xvfb.sh"
  xvfb_start || exit 1
  env QX_IN_NET_NAMESPACE=1 unshare -rn bash "$0" "$@"
  status=$?
  xvfb_stop_all
  exit "$status"
fi
gamebuild="$1" runner="$2" case_file="$3" proxy="$4"
ip link set lo up || exit 1
work="$(mktemp -d /tmp/quoxel-pair.XXXXXX)"
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
  rm -rf "$work"
}
trap cleanup EXIT
"$gamebuild" "$case_file" -o "$work/game.unx" || exit 1

python3 "$proxy" 6601 6611 6602 6612 20261229 > "$work/proxy.out" 2>&1 &
pids+=($!)
for _ in $(seq 1 100); do
  grep -q '^READY' "$work/proxy.out" && break
  sleep 0.1
done
grep -q '^READY' "$work/proxy.out" || { echo "the proxy did not start" >&2; cat "$work/proxy.out" >&2; exit 1; }

declare -A side_pid
for side in a b; do
  stage="$work/$side"
  mkdir -p "$stage/assets" "$stage/home" "$stage/cache"
  cp "$runner" "$stage/Quoxel"
  cp "$work/game.unx" "$stage/assets/"
  [ ! -f "$work/game.zzdebug" ] || cp "$work/game.zzdebug" "$stage/assets/"
  if [ "$side" = a ]; then port=6611 to=6601; else port=6612 to=6602; fi
  HOME="$stage/home" XDG_CACHE_HOME="$stage/cache" QX_PAIR_ROLE="$side" QX_PAIR_PORT="$port" QX_PAIR_PROXY="$to" \
    timeout -k 2 120 "$stage/Quoxel" -headless > "$work/$side.out" 2>&1 < /dev/null &
  side_pid[$side]=$!
  pids+=($!)
done

received() { grep -c '^got ' "$work/$1.out"; }
running() { kill -0 "${side_pid[$1]}" 2>/dev/null; }
for _ in $(seq 1 750); do
  [ "$(received a)" -ge 50 ] && [ "$(received b)" -ge 50 ] && break
  running a && running b || break
  sleep 0.1
done
sleep 4

# An unsequenced packet: the checksum (the complement of zlib's CRC-32) of
# the type word 0 and the payload, then both.
stop_packet='
import socket, struct, sys, zlib
body = struct.pack("<I", 0) + b"stop\0"
packet = struct.pack("<I", zlib.crc32(body) ^ 0xFFFFFFFF) + body
out = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
for port in sys.argv[1:]:
    out.sendto(packet, ("127.0.0.1", int(port)))
'
for _ in $(seq 1 60); do
  ports=()
  running a && ports+=(6611)
  running b && ports+=(6612)
  [ "${#ports[@]}" -gt 0 ] || break
  python3 -c "$stop_packet" "${ports[@]}"
  sleep 0.5
done

status=0
for side in a b; do
  wait "${side_pid[$side]}"
  code=$?
  if [ "$side" = a ]; then other=b; else other=a; fi
  for n in $(seq 0 49); do echo "got $other$n"; done | sort > "$work/$side.expected"
  grep '^got ' "$work/$side.out" | sort > "$work/$side.actual"
  if [ "$code" != 0 ] || ! grep -q '^stopped$' "$work/$side.out" ||
     ! diff -u "$work/$side.expected" "$work/$side.actual"; then
    echo "run_game_pair.sh: side $side (status $code) did not report the other side's 50 messages once each:" >&2
    cat "$work/$side.out" >&2
    status=1
  else
    echo "side $side: the 50 messages of side $other, once each; $(grep -c '^Already received packet' "$work/$side.out") duplicates dropped"
  fi
done
exit "$status"
