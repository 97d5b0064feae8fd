#!/bin/bash
# The bytecode fuzz target for a bounded time (FUZZ_SECONDS, default 60):
# the end-to-end test games mutated, prepared and run under ASan and UBSan.
# Fails on any crash, sanitizer report or leak.
set -euo pipefail
exec bash "$(dirname "$0")/../../fuzz/bytecode/run.sh" "$@"
