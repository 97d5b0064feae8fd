#!/bin/bash
# Builds one fuzz target in the sanitizer build (SAN_BUILD, default build-san,
# configured by scripts/configure.sh) and runs it for a bounded time from its
# seeds, in a working corpus of its own (new inputs never go
# into the seeds). Fails on any crash or sanitizer report.
#
# The random seed is fixed (FUZZ_SEED, default 1): the same code is fed the
# same sequence of inputs here and in CI, so a red run can be reproduced, and
# a slower machine only stops earlier in that sequence. Give another seed, or
# a longer FUZZ_SECONDS, to look further.
#
# QX_FUZZ_TARGETS_ONLY=1 prints the build targets the run needs and stops;
# QX_FUZZ_PREBUILT=1 skips building them (scripts/test.sh builds the targets
# of every fuzz step at once, then runs the steps side by side: two ninja runs
# in one build folder at a time would race on its logs).
#
# usage: run_target.sh TARGET SECONDS JOBS SEED_DIR [CORPUS_TARGET] -- LIBFUZZER_OPTION...
# SEED_DIR is relative to the source tree, or to the build when it starts with
# BUILD/, and may hold a file pattern after its last slash
# (BUILD/fuzz-corpus/gamefile/tests_e2e_*.unx).
set -euo pipefail
target="$1" seconds="$2" jobs="$3" seeds="$4"
shift 4
build_targets=("$target")
if [ "$1" != "--" ]; then build_targets+=("$1"); shift; fi
shift
if [ "${QX_FUZZ_TARGETS_ONLY:-0}" = 1 ]; then echo "${build_targets[@]}"; exit 0; fi
cd "$(dirname "$0")/../.."
build="${SAN_BUILD:-build-san}"
seeds="${seeds/#BUILD\//$build/}"

if [ "${QX_FUZZ_PREBUILT:-0}" != 1 ]; then
  scripts/configure.sh sanitize "$build" >/dev/null
  cmake --build "$build" -j "$jobs" --target "${build_targets[@]}"
fi

name="${target#fuzz_}"
work="$build/fuzz-work/$name"
artifacts="$build/fuzz-artifacts/$name"
mkdir -p "$work" "$artifacts"
case "$seeds" in
  */*\**) cp -n $seeds "$work"/ 2>/dev/null || true ;;
  *) cp -n "$seeds"/* "$work"/ 2>/dev/null || true ;;
esac
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"
# A target's lsan.supp names leaks inside a library that no caller can free.
# Such a library is built without frame pointers: only the slow unwinder
# reaches the function a suppression names.
slow_unwind=""
if [ -e "fuzz/$name/lsan.supp" ]; then
  export LSAN_OPTIONS="suppressions=$PWD/fuzz/$name/lsan.supp:print_suppressions=0${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
  slow_unwind=":fast_unwind_on_malloc=0"
fi
# The memory limit is for what inputs hold: memory freed after a large
# decode goes back to the system instead of staying counted in the process.
export ASAN_OPTIONS="allocator_release_to_os_interval_ms=100$slow_unwind${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
timeout --kill-after=30 $((seconds + 120)) \
  "$build/$target" -seed="${FUZZ_SEED:-1}" -max_total_time="$seconds" -rss_limit_mb=2048 \
  -print_final_stats=1 -artifact_prefix="$artifacts/" "$@" "$work"
