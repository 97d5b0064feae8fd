#!/bin/bash
# Runs one video case (tests/e2e/run_case.sh) with the movies of
# make_clips.sh in its bundle: the case and its expected file are copied
# beside freshly made clips, every clip is listed as an asset, and the
# case's NAME.saved (if any) compares saved files with the clips' planes.
#
# With --without-libraries the runner cannot open the media libraries: the
# case runs in a mount namespace of its own in which libavcodec reads as an
# empty file.
#
# usage: run_video_case.sh GAMEBUILD RUNNER CASE.game CASE.expected [--without-libraries]
set -euo pipefail
gamebuild="$1" runner="$2" case_file="$3" expected="$4" mode="${5:-}"
here="$(cd "$(dirname "$0")" && pwd)"
work="$(mktemp -d /tmp/quoxel-video.XXXXXX)"
trap 'rm -rf "$work"' EXIT
"$here/make_clips.sh" "$work"
name="$(basename "${case_file%.game}")"
cp "$case_file" "$work/$name.game"
cp "$expected" "$work/$name.expected"
for extra in saved ignore; do
  [ ! -f "${case_file%.game}.$extra" ] || cp "${case_file%.game}.$extra" "$work/$name.$extra"
done
for clip in "$work"/*.mp4; do echo "$clip $(basename "$clip")"; done > "$work/$name.assets"
run=(bash "$here/../run_case.sh" "$gamebuild" "$runner" "$work/$name.game" "$work/$name.expected")
if [ "$mode" = --without-libraries ]; then
  # awk reads the whole list: leaving early would end ldconfig by SIGPIPE.
  library="$(ldconfig -p | awk '/libavcodec\.so\.[0-9]+ .*x86-64/ && !found { print $NF; found = 1 }')"
  [ -n "$library" ] || { echo "run_video_case.sh: libavcodec not found" >&2; exit 1; }
  run=(unshare -rm bash -c 'mount --bind /dev/null "$0" && exec "$@"' "$library" "${run[@]}")
fi
"${run[@]}"
