#!/bin/bash
# The tests of code shared between threads (job system, memory manager,
# locks and threads, the collector and its thread, the instances that thread
# frees while the frame goes on, the audio engine's mixing beside its engine
# thread) once more under ThreadSanitizer. The cases run with the collector
# thread turned off (named .../MainThread) are left out: with no second
# thread there is nothing for it to watch, and they took half the step. The
# suites run side by side, as many as there are jobs, each with its output
# kept and printed whole when all have ended. The collector's churn cases run
# in a process of their own, started first: they took 165 of the collector
# suite's 253 s, and the other suites together 70 s, so that the step waited
# on one process while the other core had nothing left to run.
# QX_TSAN_BUILD_ONLY=1 builds the suites and stops (scripts/test.sh builds
# them beside the steps before).
set -euo pipefail
jobs="${2:-$(nproc)}"
cd "$(dirname "$0")/../.."
build=build-tsan
suites=(test_gc test_instance test_jobs test_platform test_audio)
scripts/configure.sh thread "$build" >/dev/null
cmake --build "$build" -j "$jobs" --target "${suites[@]}"
if [ "${QX_TSAN_BUILD_ONLY:-0}" = 1 ]; then exit 0; fi
# Each part: a suite, a name for its log and the cases it runs.
parts=("test_gc gc_churn Churn/GCChurnTest.*-*/MainThread"
       "test_gc gc -Churn/GCChurnTest.*:*/MainThread"
       "test_audio audio -*/MainThread"
       "test_instance instance -*/MainThread"
       "test_platform platform -*/MainThread"
       "test_jobs jobs -*/MainThread")
logs="$(mktemp -d)"
for part in "${parts[@]}"; do
  read -r suite name filter <<<"$part"
  while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n || true; done
  ( rc=0
    TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1" "$build/$suite" --gtest_filter="$filter" \
      >"$logs/$name" 2>&1 || rc=$?
    echo "$rc" >"$logs/$name.rc" ) &
done
wait
failed=0
for part in "${parts[@]}"; do
  read -r suite name filter <<<"$part"
  echo "== $suite --gtest_filter=$filter"; cat "$logs/$name"
  rc="$(cat "$logs/$name.rc" 2>/dev/null || echo missing)"
  [ "$rc" = 0 ] || { echo "== $suite ($filter) failed (exit $rc)"; failed=1; }
done
rm -rf "$logs"
exit "$failed"
