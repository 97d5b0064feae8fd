#!/bin/bash
# Makes the movies the video tests play, with ffmpeg from its own test
# sources, and the planes ffmpeg itself decodes them to:
#   clip.mp4     320 x 240 at 30 fps, a 440 Hz tone, 2 s (mpeg4 and aac)
#   silent.mp4   the same without sound
#   odd.mp4      321 x 241
#   yuv444.mp4   H.264 of 4:4:4 pictures, which its decoder cannot give as NV12
#   loop.mp4     1 s
#   cut.mp4      the first half of clip.mp4 (its index, at the end, is lost)
#   cutfast.mp4  the first half of clip.mp4 written with its index first
#   notamovie.mp4 text, empty.mp4 nothing
# and for clip, odd and yuv444 the first frame as NV12 (NAME.luma and
# NAME.chroma, split from ffmpeg's raw NV12 output), converted with the
# bilinear scaler the runner converts with.
#
# usage: make_clips.sh DIRECTORY
set -euo pipefail
dir="$1"
mkdir -p "$dir"
cd "$dir"
ff() { ffmpeg -v error -y -nostdin "$@"; }
picture() { echo "testsrc=size=$1:rate=30"; }
tone="sine=frequency=440:sample_rate=44100"
ff -f lavfi -i "$(picture 320x240)" -f lavfi -i "$tone" -t 2 -c:v mpeg4 -c:a aac clip.mp4
ff -f lavfi -i "$(picture 320x240)" -t 2 -c:v mpeg4 -an silent.mp4
ff -f lavfi -i "$(picture 321x241)" -f lavfi -i "$tone" -t 2 -c:v mpeg4 -c:a aac odd.mp4
ff -f lavfi -i "$(picture 320x240)" -f lavfi -i "$tone" -t 2 -c:v libx264 -pix_fmt yuv444p -c:a aac yuv444.mp4
ff -f lavfi -i "$(picture 320x240)" -f lavfi -i "$tone" -t 1 -c:v mpeg4 -c:a aac loop.mp4
head -c $(( $(stat -c %s clip.mp4) / 2 )) clip.mp4 > cut.mp4
ff -i clip.mp4 -c copy -movflags +faststart fast.mp4
head -c $(( $(stat -c %s fast.mp4) / 2 )) fast.mp4 > cutfast.mp4
rm fast.mp4
echo "this is not a movie" > notamovie.mp4
: > empty.mp4
for name in clip odd yuv444; do
  ff -i "$name.mp4" -frames:v 1 -sws_flags bilinear -pix_fmt nv12 -f rawvideo "$name.nv12"
  size=$(ffprobe -v error -select_streams v:0 -show_entries stream=width,height -of csv=p=0 "$name.mp4")
  w=${size%,*} h=${size#*,}
  head -c $((w * h)) "$name.nv12" > "$name.luma"
  tail -c +$((w * h + 1)) "$name.nv12" > "$name.chroma"
done
