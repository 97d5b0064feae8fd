#!/bin/bash
# Writes the audio fuzz target's seeds: short WAV files that sox makes from
# nothing, in the formats the reader takes (8 and 16-bit PCM, mono and
# stereo) and some it refuses (24-bit, float, three channels), and Ogg
# Vorbis files that oggenc encodes from such WAVs (mono, stereo, three
# channels, no samples, tagged, and two streams chained).
#
# usage: make_seeds.sh OUTPUT_FOLDER
set -euo pipefail
out="$1"
mkdir -p "$out"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

wav() {  # NAME SOX_FORMAT... -- EFFECTS...
  local name="$1"; shift
  local format=()
  while [ "$1" != "--" ]; do format+=("$1"); shift; done
  shift
  sox -R -D -n "${format[@]}" "$work/$name.wav" "$@"
}
wav u8_mono -r 8000 -c 1 -b 8 -e unsigned-integer -- synth 0.02 sine 440
wav s16_stereo -r 22050 -c 2 -b 16 -- synth 0.02 sine 440 sine 660
wav s16_mono -r 44100 -c 1 -b 16 -- synth 0.01 square 1000 gain -6
wav s24_mono -r 44100 -c 1 -b 24 -- synth 0.01 sine 300
wav float_stereo -r 48000 -c 2 -b 32 -e floating-point -- synth 0.01 sine 500
wav s16_three -r 16000 -c 3 -b 16 -- synth 0.01 sine 200 sine 400 sine 800
wav empty -r 22050 -c 1 -b 16 -- trim 0 0
for f in u8_mono s16_stereo s16_mono s24_mono float_stereo s16_three empty; do cp "$work/$f.wav" "$out/$f.wav"; done

wav ogg_mono -r 22050 -c 1 -b 16 -- synth 0.15 sine 200-2000
wav ogg_stereo -r 44100 -c 2 -b 16 -- synth 0.1 sine 440 sine 660
# Fixed serial numbers, so that every build writes the same bytes.
enc() { local serial="$1"; shift; oggenc -Q -q 0 -s "$serial" "$@"; }
enc 1 -o "$out/mono.ogg" "$work/ogg_mono.wav"
enc 2 -o "$out/stereo.ogg" "$work/ogg_stereo.wav"
enc 3 -o "$out/three.ogg" "$work/s16_three.wav"
enc 4 -o "$out/empty.ogg" "$work/empty.wav"
enc 5 -c "TITLE=fuzz seed" -c "ARTIST=sox" -o "$out/tagged.ogg" "$work/s16_mono.wav"
# Streams of two serial numbers one after another make a chained file.
cat "$out/mono.ogg" "$out/tagged.ogg" > "$out/chained.ogg"
