#!/bin/bash
# Builds and runs every test: the main build's tests, the unit tests under
# ASan + UBSan (clang), then the steps of scripts/test.d (fuzzers, the VM
# games under the sanitizers, ThreadSanitizer, the layer check...). Prints
# how long each step took.
set -euo pipefail
build="${1:-build}"; san_build="${2:-build-san}"; jobs="${3:-$(nproc)}"
cd "$(dirname "$0")/.."
export SAN_BUILD="$san_build"

step_started=0
step() { step_started=$(date +%s); echo "== $*"; }
step_done() { echo "== took $(( $(date +%s) - step_started )) s"; }
run_started=$(date +%s)

step "build ($build)"
scripts/configure.sh main "$build" >/dev/null
cmake --build "$build" -j "$jobs"
step_done

step "tests ($build)"
ctest --test-dir "$build" --output-on-failure -j "$jobs" --timeout 300
step_done

step "build ($san_build)"
scripts/configure.sh sanitize "$san_build" >/dev/null
cmake --build "$san_build" -j "$jobs"
step_done

step "unit tests under ASan + UBSan ($san_build)"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir "$san_build" --output-on-failure -j "$jobs" -L unit --timeout 600
step_done

for s in scripts/test.d/*.sh; do
  [ -e "$s" ] || continue
  step "$s"
  bash "$s" "$build" "$jobs"
  step_done
done
echo "== all steps took $(( $(date +%s) - run_started )) s"
