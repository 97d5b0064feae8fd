#!/bin/bash
# The highscore and input-recording fuzz target for a bounded time
# (FUZZ_SECONDS, default 30) from its seeds. Fails on any crash, sanitizer
# report or leak.
set -euo pipefail
exec bash "$(dirname "$0")/../../fuzz/support/run_target.sh" fuzz_records "${FUZZ_SECONDS:-30}" "${2:-$(nproc)}" \
  fuzz/records/seeds -- -max_len=16384 -timeout=10
