#!/bin/bash
# The WAV and Ogg Vorbis fuzz target for a bounded time (FUZZ_SECONDS,
# default 30) from sounds sox and oggenc made. Fails on any crash, sanitizer
# report or leak.
set -euo pipefail
exec bash "$(dirname "$0")/../../fuzz/support/run_target.sh" fuzz_audio "${FUZZ_SECONDS:-30}" "${2:-$(nproc)}" \
  BUILD/fuzz-corpus/audio fuzz_audio_corpus -- -max_len=16384 -timeout=10
