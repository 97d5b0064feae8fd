#!/bin/bash
# The sprite-strip fuzz target for a bounded time (FUZZ_SECONDS, default 20) from
# its seed strips. Fails on any crash, sanitizer report or leak.
set -euo pipefail
exec bash "$(dirname "$0")/../../fuzz/support/run_target.sh" fuzz_spritestrip "${FUZZ_SECONDS:-20}" "${2:-$(nproc)}" \
  BUILD/fuzz-corpus/spritestrip fuzz_spritestrip_corpus -- -max_len=16384 -timeout=10
