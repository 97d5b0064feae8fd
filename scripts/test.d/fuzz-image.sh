#!/bin/bash
# The image-decoder fuzz target for a bounded time (FUZZ_SECONDS, default 30) from
# its seed images. Fails on any crash, sanitizer report or leak.
set -euo pipefail
exec bash "$(dirname "$0")/../../fuzz/support/run_target.sh" fuzz_image "${FUZZ_SECONDS:-30}" "${2:-$(nproc)}" \
  BUILD/fuzz-corpus/image fuzz_image_corpus -- -max_len=65536 -timeout=10
