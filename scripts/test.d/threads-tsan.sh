#!/bin/bash
# The tests of code shared between threads (job system, memory manager,
# locks and threads, the collector and its thread, the instances that thread
# frees while the frame goes on, the audio engine's mixing beside its engine
# thread) once more under ThreadSanitizer.
set -euo pipefail
jobs="${2:-$(nproc)}"
cd "$(dirname "$0")/../.."
build=build-tsan
scripts/configure.sh thread "$build" >/dev/null
cmake --build "$build" -j "$jobs" --target test_jobs test_platform test_gc test_instance test_audio
for suite in test_jobs test_platform test_gc test_instance test_audio; do
  TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1" "$build/$suite"
done
