#!/bin/bash
# The data-structure text fuzz target for a bounded time (FUZZ_SECONDS,
# default 60) from its seeds. Fails on any crash, sanitizer report or leak.
set -euo pipefail
exec bash "$(dirname "$0")/../../fuzz/support/run_target.sh" fuzz_dstext "${FUZZ_SECONDS:-60}" "${2:-$(nproc)}" \
  fuzz/dstext/seeds -- -max_len=16384 -timeout=10
