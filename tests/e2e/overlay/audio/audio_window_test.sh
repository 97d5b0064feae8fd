#!/bin/bash
# Runs the runner with -debug on audio_window.game under a private Xvfb,
# with a PulseAudio daemon of the test's own (a null sink as the output).
# The Audio window is opened from the overlay's Debug menu. While nothing
# plays, the plot of the first mix shows no line: its area is one colour.
# Once the game plays a looped 440 Hz sine, the plot's line runs from the
# top of the plot to its bottom (the limits follow the range of samples
# seen, which a sine fills from peak to trough), read back from the X
# server against the silent picture.
# usage: audio_window_test.sh GAMEBUILD RUNNER CLOSE_WINDOW
set -uo pipefail
gamebuild="$1" runner="$2" close_window="$3"
here="$(cd "$(dirname "$0")" && pwd)"
. "$here/../../xvfb_env.sh"
xvfb_env_begin audio-window
. "$here/../../pulse_env.sh"
xvfb_start || exit 1
pulse_start || exit 1
stage_runner "$work" "$runner"
# A 2 s 440 Hz sine at half of full scale, 16-bit mono, built into the game.
sox -n -r 48000 -c 1 -b 16 "$work/tone.wav" synth 2 sine 440 vol 0.5 || exit 1
cp "$here/audio_window.game" "$work/"
"$gamebuild" "$work/audio_window.game" -o "$work/assets/game.unx" || exit 1

run_debug_until "ten frames drawn" "Audio Window E2E"
sleep 0.3
click() { # X Y (window)
  xdotool mousemove --window "$wid" "$1" "$2"; sleep 0.2
  xdotool mousedown 1; sleep 0.1; xdotool mouseup 1; sleep 0.3
}
# The Debug menu, then its Audio item; the window opens at (60, 60) and the
# first mix's plot area covers (68..537, 110..307), its legend top right.
click 20 9
click 28 68
sleep 0.5
plot=360x196+70+111
import -window "$wid" "$work/silent.png"
colours="$(convert "$work/silent.png" -crop "$plot" +repage -format %k info:)"
[ "$colours" = 1 ] || fail "the silent mix's plot shows $colours colours, not its background alone"

touch "$work/assets/go"
wait_for_log '^playing ' "$pid" 100 0.1 || fail "the game did not play the tone"
# Bounded: the tap hands the window mixed blocks from the device thread.
for _ in $(seq 30); do
  sleep 0.2
  import -window "$wid" "$work/playing.png"
  [ "$(convert "$work/playing.png" -crop "$plot" +repage -format %k info:)" != 1 ] && break
done
convert "$work/silent.png" -crop "$plot" +repage "$work/silent.ppm"
convert "$work/playing.png" -crop "$plot" +repage "$work/playing.ppm"
# The line's highest and lowest points: over the columns, the first row
# that differs from the silent picture (the fill lies below the line).
span="$(python3 - "$work/silent.ppm" "$work/playing.ppm" <<'PY'
import sys
def read(path):
    data = open(path, 'rb').read()
    fields = data.split(maxsplit=4)
    assert fields[0] == b'P6' and fields[3] == b'255'
    return int(fields[1]), int(fields[2]), fields[4]
w, h, silent = read(sys.argv[1])
_, _, playing = read(sys.argv[2])
tops = []
for x in range(w):
    for y in range(h):
        at = (y * w + x) * 3
        if silent[at:at + 3] != playing[at:at + 3]:
            tops.append(y)
            break
print(len(tops), h, min(tops) if tops else -1, max(tops) if tops else -1)
PY
)"
read -r columns height top bottom <<<"$span"
[ "$columns" -ge 300 ] || fail "the line covers $columns of the plot's 360 columns"
[ "$top" -le $((height / 10)) ] || fail "the line's peak is at row $top of $height, not at the top"
[ "$bottom" -ge $((height * 9 / 10)) ] || fail "the line's trough is at row $bottom of $height, not at the bottom"

close_and_wait
report "overlay audio window e2e: silent plot empty, the playing sine spans rows $top..$bottom of $height"
