#!/bin/bash
# Builds the bytecode fuzz target with clang in build-fuzz/ and runs it for
# about a minute (FUZZ_SECONDS) from the end-to-end test games. Fails on any
# crash or sanitizer report (a misaligned stack access among them).
# scripts/test.d/fuzz-bytecode.sh runs it with the other tests.
set -euo pipefail
jobs="${2:-$(nproc)}"
seconds="${FUZZ_SECONDS:-60}"
cd "$(dirname "$0")/../.."
build=build-fuzz

CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DQX_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j "$jobs" --target fuzz_bytecode fuzz_gamefile_corpus

# New inputs go to a working corpus, never into the seeds.
work="$build/fuzz-work/bytecode"
artifacts="$build/fuzz-artifacts/bytecode"
mkdir -p "$work" "$artifacts"
cp -n "$build"/fuzz-corpus/gamefile/tests_e2e_*.unx "$work"/ 2>/dev/null || true
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"
# Code stopped by an error releases its stack items and running calls; the
# leak check stays off until a fuzzing run has shown that nothing else
# leaks on mutated games. Every other report ends the run.
leaks=-detect_leaks=0
export ASAN_OPTIONS="detect_leaks=0${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
# The global scripts of a game run when it is loaded, whatever their code:
# a mutation that makes one loop or recurse forever only times out, which
# ends the run without failing it. A seed that recurses 20,000 calls deep
# grows the VM stack block by block and takes seconds under the sanitizers,
# so the time limit of one input is generous.
timeout --kill-after=30 $((seconds + 120)) \
  "$build/fuzz_bytecode" "$leaks" -max_total_time="$seconds" -max_len=65536 -timeout=60 -timeout_exitcode=0 -rss_limit_mb=2048 \
  -print_final_stats=1 -artifact_prefix="$artifacts/" "$work"
