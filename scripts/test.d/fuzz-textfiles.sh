#!/bin/bash
# The fuzz target of the ini, controller mapping, CSV and base64 readers for
# a bounded time (FUZZ_SECONDS, default 20) from texts Python's configparser,
# csv and base64 wrote and hand-written ones. Fails on any crash, sanitizer
# report or leak.
set -euo pipefail
exec bash "$(dirname "$0")/../../fuzz/support/run_target.sh" fuzz_textfiles "${FUZZ_SECONDS:-20}" "${2:-$(nproc)}" \
  BUILD/fuzz-corpus/textfiles fuzz_textfiles_corpus -- -max_len=8192 -timeout=10
