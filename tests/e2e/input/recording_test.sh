#!/bin/bash
# Runs recording.game twice in one save area: the first run records its
# input and saves replay.rec, the second replays it after reseeding the
# random generator. Both runs must log the same eight frames (A pressed in
# frame 3, held to frame 5, released in frame 6, and the same random draws),
# and the replay must end with its "ReplayPlaybackStopped" event.
# usage: recording_test.sh GAMEBUILD RUNNER
set -uo pipefail
gamebuild="$1" runner="$2"
here="$(dirname "$0")"
. "$here/../xvfb_env.sh"
xvfb_env_begin recording
xvfb_start || exit 1
stage_runner "$work" "$runner"
"$gamebuild" "$here/recording.game" -o "$work/assets/game.unx" || exit 1
run() { (cd "$work" && timeout -k 2 60 ./Quoxel -headless >"$work/$1" 2>&1 </dev/null) || fail "the $1 run failed"; }
frames() { grep '^frame [0-9]*: ' "$work/$1"; }
expect() { grep -qxF -- "$2" "$work/$1" || fail "missing in the $1 log: $2"; }

run recorded
[ -f "$work/home/.config/Recording/replay.rec" ] || fail "no replay.rec in the save area"
expect recorded "Unable to find RecordBuffer, can't save recording"
run replayed
[ "$(frames recorded | wc -l)" = 8 ] || fail "the recording run did not log eight frames"
diff <(frames recorded) <(frames replayed) || fail "the replay logged other frames than the recording"
expect replayed "Found input playback of 8 frames "
expect replayed "async 75: ReplayPlaybackStopped"
grep -q "^Ending playback as we have reached the end of the buffer " "$work/replayed" || fail "no end-of-playback message"
for line in "frame 2: held 0 pressed 0 released 0" "frame 3: held 1 pressed 1 released 0" \
            "frame 5: held 1 pressed 0 released 0" "frame 6: held 0 pressed 0 released 1"; do
  frames replayed | grep -qF "$line random " || fail "the replay has no line '$line'"
done
if [ "$failures" -gt 0 ]; then
  echo "--- recorded"; cat "$work/recorded"; echo "--- replayed"; cat "$work/replayed"
  exit 1
fi
echo "the replay logged the recorded frames and random draws"
