#!/bin/bash
# Builds and runs every test: the main build's tests, the unit tests under
# ASan + UBSan (clang), then the steps of scripts/test.d (the fuzzers side
# by side, then the VM games under the sanitizers, ThreadSanitizer, the layer
# check...). Prints how long each step took.
set -euo pipefail
build="${1:-build}"; san_build="${2:-build-san}"; jobs="${3:-$(nproc)}"
cd "$(dirname "$0")/.."
export SAN_BUILD="$san_build"

step_started=0
step() { step_started=$(date +%s); echo "== $*"; }
step_done() { echo "== took $(( $(date +%s) - step_started )) s"; }
run_started=$(date +%s)

step "build ($build)"
QX_BENCH=OFF QX_UNIT_AREA_TESTS=ON scripts/configure.sh main "$build" >/dev/null
cmake --build "$build" -j "$jobs"
step_done

step "tests ($build)"
ctest --test-dir "$build" --output-on-failure -j "$jobs" --timeout 300
step_done

step "build ($san_build)"
scripts/configure.sh sanitize "$san_build" >/dev/null
cmake --build "$san_build" -j "$jobs" --target qx_unit_tests
step_done

step "unit tests under ASan + UBSan ($san_build)"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir "$san_build" --output-on-failure -j "$jobs" -L unit --timeout 600
step_done

# Each fuzz step keeps one core busy for a fixed time: the targets and seeds
# of all of them are built at once, then as many as there are jobs (at most
# four: each may hold 2 GB) run side by side, each with its output kept and
# printed whole when all have ended.
fuzz_steps=()
for s in scripts/test.d/fuzz-*.sh; do [ -e "$s" ] && fuzz_steps+=("$s"); done
if [ "${#fuzz_steps[@]}" -gt 0 ]; then
  fuzz_parallel=$(( jobs < 4 ? jobs : 4 ))
  step "fuzz steps, $fuzz_parallel at a time"
  fuzz_targets=()
  for s in "${fuzz_steps[@]}"; do
    read -r -a step_targets <<<"$(QX_FUZZ_TARGETS_ONLY=1 bash "$s" "$build" "$jobs")"
    fuzz_targets+=("${step_targets[@]}")
  done
  cmake --build "$san_build" -j "$jobs" --target "${fuzz_targets[@]}"
  fuzz_logs="$(mktemp -d)"
  for s in "${fuzz_steps[@]}"; do
    while [ "$(jobs -rp | wc -l)" -ge "$fuzz_parallel" ]; do wait -n || true; done
    log="$fuzz_logs/$(basename "$s" .sh)"
    ( started=$(date +%s); rc=0
      QX_FUZZ_PREBUILT=1 bash "$s" "$build" "$jobs" >"$log" 2>&1 || rc=$?
      echo "== $s took $(( $(date +%s) - started )) s, exit $rc" >>"$log"
      echo "$rc" >"$log.rc" ) &
  done
  wait
  fuzz_failed=0
  for s in "${fuzz_steps[@]}"; do
    log="$fuzz_logs/$(basename "$s" .sh)"
    echo "== $s"; cat "$log"
    [ "$(cat "$log.rc" 2>/dev/null)" = 0 ] || fuzz_failed=1
  done
  rm -rf "$fuzz_logs"
  step_done
  if [ "$fuzz_failed" != 0 ]; then echo "== a fuzz step failed" >&2; exit 1; fi
fi

for s in scripts/test.d/*.sh; do
  [ -e "$s" ] || continue
  case "$(basename "$s")" in fuzz-*) continue ;; esac
  step "$s"
  bash "$s" "$build" "$jobs"
  step_done
done
echo "== all steps took $(( $(date +%s) - run_started )) s"
