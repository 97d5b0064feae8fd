#!/bin/bash
# Runs the runner on frames.unx under a private Xvfb, waits until ten frames
# are drawn, reads pixels of the window back and closes it. With a version
# other than "default" the driver is made to report that GL version.
# usage: gl_frames_test.sh RUNNER GAME READ_PIXEL CLOSE_WINDOW VERSION
set -uo pipefail
runner="$1" game="$2" read_pixel="$3" close_window="$4" version="$5"
. "$(dirname "$0")/../xvfb_env.sh"
xvfb_env_begin gl

xvfb_start || exit 1
stage_runner "$work" "$runner"
cp "$game" "$work/assets/game.unx"
if [ "$version" != default ]; then export MESA_GL_VERSION_OVERRIDE="$version"; fi
run_until_ten_frames
wid="$(window_titled "GL Frames" 1 0)" || { cat "$out"; kill "$pid"; exit 1; }
# Room colour 0x3366CC is blue 0x33, green 0x66, red 0xCC.
for point in "0 0" "159 119" "80 60"; do
  # shellcheck disable=SC2086
  pixel="$("$read_pixel" "$wid" $point)"
  [ "$pixel" = "CC6633" ] || fail "pixel at $point is $pixel, not the room colour CC6633"
done
close_and_wait

expect() { grep -qF -- "$1" "$out" || fail "missing in the log: $1"; }
reject() { ! grep -qF -- "$1" "$out" || fail "unexpected in the log: $1"; }
expect "OpenGL: version string "
expect "OpenGL: vendor string "
expect "OpenGL GLSL: version string "
expect "OpenGL: VBOs supported"
expect "OpenGL: Non-power-of-two textures supported"
expect "OpenGL: seperate 8bit stencil supported"
reject "Error compiling shader"
reject "Error linking program"
reject "OpenGL: missing entry point"
if [ "$version" = default ]; then
  expect "OpenGL: 1 and 2 channel integer surface formats supported"
else
  expect "OpenGL version - detected $version"
  reject "OpenGL: 1 and 2 channel integer surface formats supported"
fi
report "gl frames test ($version) passed"
