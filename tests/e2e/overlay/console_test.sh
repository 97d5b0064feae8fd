#!/bin/bash
# Runs the runner with -debug on console.unx under a private Xvfb and types
# into the log window's console line with xdotool: each command's echo and
# its text reach standard output. Covers a quoted argument, numbers in the
# script's syntax, a built-in variable, an unknown word, a script that
# throws, Tab completion and the history's Up.
# usage: console_test.sh RUNNER GAME CLOSE_WINDOW
set -uo pipefail
runner="$1" game="$2" close_window="$3"
. "$(dirname "$0")/../xvfb_env.sh"
xvfb_env_begin console

xvfb_start || exit 1
stage_runner "$work" "$runner"
cp "$game" "$work/assets/game.unx"
run_debug_until "console ready" "Console E2E"
sleep 0.3

# The GUI reads held keys once a frame: each key stays down for frames.
press() { xdotool keydown "$1"; sleep 0.1; xdotool keyup "$1"; sleep 0.1; }
# Types a line, presses Enter and waits until the output holds the line
# EXPECT (whole line, grep -x) COUNT times.
enter() { # TEXT EXPECT [COUNT]
  local want="${3:-1}"
  xdotool type --delay 40 "$1"
  press Return
  for _ in $(seq 50); do
    [ "$(grep -cx -- "$2" "$out")" -ge "$want" ] && return 0
    sleep 0.1
  done
  fail "typing '$1' printed no line '$2' (x$want)"
}

enter 'show_debug_message "a b"' 'a b'
grep -qx '>show_debug_message "a b"' "$out" || fail "the command was not echoed with '>'"
enter 'power 2 10' '1024'
enter 'power 0x2 0b1_1' '8'
enter 'nosuchword' 'ERROR : unknown command "nosuchword"'
# Thrown with no try block, the struct becomes the runner's error for an
# unhandled exception: its message names the thrown struct, and the stack
# frames (the script boom) follow it, before the next command's echo.
xdotool type --delay 40 boom
press Return
wait_for_log '^ERROR : Unable to find a handler for exception .*boom went off' "$pid" 50 0.1 ||
  fail "the script's throw printed no ERROR line with its message"
sed -n '/^ERROR : Unable to find a handler/,/^>/p' "$out" | grep -q 'qxn_Script_boom' ||
  fail "no stack frame line follows the error"
enter 'fps' '>fps'
sleep 0.5
grep -A1 -x '>fps' "$out" | tail -1 | grep -Eqx '[0-9]+(\.[0-9]+)?' || fail "fps printed no number"

# Tab opens the names containing the word, those starting with it and the
# shortest first; Enter takes the selected one into the line.
xdotool type --delay 40 'show_debug_mes'
press Tab
sleep 0.3
press Return
sleep 0.3
enter ' "tab done"' 'tab done'
grep -qx '>show_debug_message "tab done"' "$out" || fail "Tab did not complete to show_debug_message"
# Up recalls the last command.
press Up
sleep 0.2
press Return
for _ in $(seq 50); do [ "$(grep -cx 'tab done' "$out")" -ge 2 ] && break; sleep 0.1; done
[ "$(grep -cx 'tab done' "$out")" -ge 2 ] || fail "Up did not recall the last command"

close_and_wait
report "console test passed"
