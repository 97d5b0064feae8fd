#!/bin/bash
# The zip unpacking fuzz target for a bounded time (FUZZ_SECONDS, default 20)
# from archives Python's zipfile wrote. Fails on any crash, sanitizer report,
# leak or entry written outside its destination.
set -euo pipefail
exec bash "$(dirname "$0")/../../fuzz/support/run_target.sh" fuzz_zip "${FUZZ_SECONDS:-20}" "${2:-$(nproc)}" \
  BUILD/fuzz-corpus/zip fuzz_zip_corpus -- -max_len=16384 -timeout=10
