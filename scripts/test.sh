#!/bin/bash
# Builds and runs every test, then the unit tests again under ASan + UBSan.
set -euo pipefail
build="${1:-build}"; asan_build="${2:-build-asan}"; jobs="${3:-$(nproc)}"
cd "$(dirname "$0")/.."

cmake -S . -B "$build" -G Ninja
cmake --build "$build" -j "$jobs"
ctest --test-dir "$build" --output-on-failure -j "$jobs" --timeout 300

cmake -S . -B "$asan_build" -G Ninja -DQX_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug
cmake --build "$asan_build" -j "$jobs"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir "$asan_build" --output-on-failure -j "$jobs" -L unit --timeout 600

for step in scripts/test.d/*.sh; do
  [ -e "$step" ] || continue
  echo "== $step"
  bash "$step" "$build" "$jobs"
done
