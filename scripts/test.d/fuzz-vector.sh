#!/bin/bash
# The vector data block fuzz target for a bounded time (FUZZ_SECONDS, default 20)
# from the vector screenshot game's sprites. Fails on any crash, sanitizer
# report or leak.
set -euo pipefail
exec bash "$(dirname "$0")/../../fuzz/support/run_target.sh" fuzz_vector "${FUZZ_SECONDS:-20}" "${2:-$(nproc)}" \
  BUILD/fuzz-corpus/vector fuzz_vector_corpus -- -max_len=16384 -timeout=10
