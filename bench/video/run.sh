#!/bin/bash
# Makes the video benchmark's clips (1920 x 1080 H.264 and 320 x 240 mpeg4,
# each with AAC sound, 5 s at 30 fps) and runs build/bench_video on them
# under a private Xvfb. Not a test; pinned for steadier figures:
# taskset -c 0,1 bench/video/run.sh
# usage: bench/video/run.sh [BUILD_DIR]
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="${1:-$here/../../build}"
. "$here/../../scripts/xvfb.sh"
work="$(mktemp -d /tmp/quoxel-video-bench.XXXXXX)"
trap 'xvfb_stop_all; rm -rf "$work"' EXIT
tone="sine=frequency=440:sample_rate=44100"
ffmpeg -v error -nostdin -f lavfi -i testsrc=size=1920x1080:rate=30 -f lavfi -i "$tone" -t 5 \
  -c:v libx264 -preset medium -pix_fmt yuv420p -c:a aac "$work/h264-1080p.mp4"
ffmpeg -v error -nostdin -f lavfi -i testsrc=size=320x240:rate=30 -f lavfi -i "$tone" -t 5 \
  -c:v mpeg4 -c:a aac "$work/mpeg4-240p.mp4"
if [ -z "${DISPLAY:-}" ]; then xvfb_start || exit 1; fi
"$build/bench_video" "$work/h264-1080p.mp4" "$work/mpeg4-240p.mp4"
