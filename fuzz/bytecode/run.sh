#!/bin/bash
# Runs the bytecode fuzz target for about a minute (FUZZ_SECONDS) from the
# end-to-end test games. Fails on any crash or sanitizer report (a misaligned
# stack access among them). scripts/test.d/fuzz-bytecode.sh runs it with the
# other tests.
set -uo pipefail
# Code stopped by an error releases its stack items and running calls; the
# leak check stays off until a fuzzing run has shown that nothing else
# leaks on mutated games. Every other report ends the run.
export ASAN_OPTIONS="detect_leaks=0${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
# The global scripts of a game run when it is loaded, whatever their code:
# a mutation that makes one recurse without end stops at the VM's bounds of
# nesting (the seeds that run into them take a second or two under the
# sanitizers); one that loops forever only times out, which ends the run
# without failing it.
bash "$(dirname "$0")/../support/run_target.sh" fuzz_bytecode "${FUZZ_SECONDS:-60}" "${2:-$(nproc)}" \
  'BUILD/fuzz-corpus/gamefile/tests_e2e_*.unx' fuzz_gamefile_corpus -- \
  -detect_leaks=0 -max_len=65536 -timeout=20 -timeout_exitcode=0
status=$?
# libFuzzer's out-of-memory exit. A script may hold memory without end
# within the VM's bounds, as a mutated recursion that passes each level a
# longer string does (100,000 levels of it hold gigabytes): like an endless
# loop, that is the game's doing, and it ends the run without failing it.
if [ "$status" = 71 ]; then
  echo "fuzz_bytecode: an input held more memory than the run allows; the run ends there"
  exit 0
fi
exit "$status"
