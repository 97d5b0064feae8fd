#!/bin/bash
# The JSON reader fuzz target for a bounded time (FUZZ_SECONDS, default 20)
# from documents Python's json module wrote and hand-written valid and
# invalid texts. Fails on any crash, sanitizer report or leak.
set -euo pipefail
exec bash "$(dirname "$0")/../../fuzz/support/run_target.sh" fuzz_json "${FUZZ_SECONDS:-20}" "${2:-$(nproc)}" \
  BUILD/fuzz-corpus/json fuzz_json_corpus -- -max_len=8192 -timeout=10
