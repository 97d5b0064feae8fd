#!/bin/bash
# The saved-game stream fuzz target for a bounded time (FUZZ_SECONDS,
# default 30) from its seeds. Fails on any crash, sanitizer report or leak.
set -euo pipefail
exec bash "$(dirname "$0")/../../fuzz/support/run_target.sh" fuzz_savegame "${FUZZ_SECONDS:-30}" "${2:-$(nproc)}" \
  fuzz/savegame/seeds -- -max_len=65536 -timeout=10
