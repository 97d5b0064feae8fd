#!/bin/bash
# The game-file fuzz target for a bounded time (FUZZ_SECONDS, default 60)
# from the builder-made seed corpus. Fails on any crash, sanitizer report or
# leak.
set -euo pipefail
exec bash "$(dirname "$0")/../../fuzz/support/run_target.sh" fuzz_gamefile "${FUZZ_SECONDS:-60}" "${2:-$(nproc)}" \
  BUILD/fuzz-corpus/gamefile fuzz_gamefile_corpus -- -max_len=65536 -timeout=10
