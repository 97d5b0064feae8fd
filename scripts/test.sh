#!/bin/bash
# Builds and runs every test: the main build's tests, the unit tests under
# ASan + UBSan (clang), then the steps of scripts/test.d (the VM games and the
# soak under the sanitizers, the layer check..., ThreadSanitizer, and last the
# fuzzers side by side), and beside them all a check that every source and
# header compiles on its own (scripts/check-compiles-alone.py; the headers
# again under clang once the sanitizer build is there). Prints how long each
# step took.
#
# The tests leave part of the two cores idle (windows waited for, threads
# woken: a third of the main build's tests, half of the soak): the sanitizer
# build compiles beside the main build's tests and the ThreadSanitizer build
# beside the sanitized steps, at the lowest priority, so that they take the
# time the tests leave and the tests keep their pace (the sanitized unit
# tests took 131 s beside the build, 134 s alone). The fuzz targets and their
# seeds are built at the lowest priority too, beside the sanitized steps and
# the ThreadSanitizer tests (which leave a core idle while the collector's
# churn cases run on alone). So that no two builds share the sanitizer
# build's folder, the steps that use it find their programs built with the
# unit tests: each scripts/test.d/*-asan.sh step, like each fuzz step, names
# its build targets when asked (QX_SAN_TARGETS_ONLY=1, QX_FUZZ_TARGETS_ONLY=1)
# and leaves out its own build when they are built (QX_SAN_PREBUILT=1,
# QX_FUZZ_PREBUILT=1). The fuzz steps, which keep their cores busy for a
# fixed time, run after every build has ended.
set -euo pipefail
build="${1:-build}"; san_build="${2:-build-san}"; jobs="${3:-$(nproc)}"
cd "$(dirname "$0")/.."
export SAN_BUILD="$san_build"

step_started=0
step() { step_started=$(date +%s); echo "== $*"; }
step_done() { echo "== took $(( $(date +%s) - step_started )) s"; }
run_started=$(date +%s)

# background KEY TITLE COMMAND...: runs COMMAND at the lowest priority with
# its output kept; background_wait KEY waits for it, prints its output and
# how long it ran, and fails when it failed. A run that stops early stops it.
declare -A bg_pid bg_title bg_log bg_started
kill_tree() { local c; for c in $(pgrep -P "$1"); do kill_tree "$c"; done; kill "$1" 2>/dev/null || true; }
trap 'for k in "${!bg_pid[@]}"; do kill_tree "${bg_pid[$k]}"; rm -f "${bg_log[$k]}"; done; rm -f "${tsan_built:-}"' EXIT
background() {
  local key="$1"; bg_title[$key]="$2"; shift 2
  bg_log[$key]="$(mktemp)"; bg_started[$key]=$(date +%s)
  echo "== ${bg_title[$key]}, started in the background"
  ( renice -n 19 -p "$BASHPID" >/dev/null; "$@" ) >"${bg_log[$key]}" 2>&1 &
  bg_pid[$key]=$!
}
background_wait() {
  local key="$1" rc=0 waited; waited=$(date +%s)
  wait "${bg_pid[$key]}" || rc=$?
  unset "bg_pid[$key]"
  echo "== ${bg_title[$key]}, in the background"; cat "${bg_log[$key]}"; rm -f "${bg_log[$key]}"
  echo "== took $(( $(date +%s) - bg_started[$key] )) s, the last $(( $(date +%s) - waited )) s waited for"
  if [ "$rc" != 0 ]; then echo "== ${bg_title[$key]} failed (exit $rc)" >&2; exit 1; fi
}
# The programs the sanitizer build's steps need besides the unit tests, and
# the fuzz targets and seeds.
san_step_targets=()
for s in scripts/test.d/*-asan.sh; do
  [ -e "$s" ] || continue
  read -r -a step_targets <<<"$(QX_SAN_TARGETS_ONLY=1 bash "$s" "$build" "$jobs")"
  san_step_targets+=("${step_targets[@]}")
done
fuzz_steps=()
fuzz_targets=()
for s in scripts/test.d/fuzz-*.sh; do
  [ -e "$s" ] || continue
  fuzz_steps+=("$s")
  read -r -a step_targets <<<"$(QX_FUZZ_TARGETS_ONLY=1 bash "$s" "$build" "$jobs")"
  fuzz_targets+=("${step_targets[@]}")
done
san_build_step() {
  scripts/configure.sh sanitize "$san_build" >/dev/null
  cmake --build "$san_build" -j "$jobs" --target qx_unit_tests "${san_step_targets[@]}"
}
tsan_step=scripts/test.d/threads-tsan.sh
# The fuzz build starts once the ThreadSanitizer build has ended, which the
# ThreadSanitizer tests wait for: it takes what those tests leave idle.
tsan_built="$(mktemp -u)"
tsan_build_step() { QX_TSAN_BUILD_ONLY=1 bash "$tsan_step" "$build" "$jobs" && touch "$tsan_built"; }
fuzz_build_step() {
  if [ -e "$tsan_step" ]; then
    local waited; waited=$(date +%s)
    while [ ! -e "$tsan_built" ]; do sleep 1; done
    echo "== started after $(( $(date +%s) - waited )) s, when the ThreadSanitizer build ended"
  fi
  cmake --build "$san_build" -j "$jobs" --target "${fuzz_targets[@]}"
}

step "build ($build)"
scripts/configure.sh quickstart "$build" >/dev/null
cmake --build "$build" -j "$jobs"
step_done

background san "build ($san_build)" san_build_step
# The batches supply includes a file forgot, which a build one file at a
# time (a user's) does not: each batched source and each header is compiled
# alone, at the lowest priority, beside the rest of the run.
background alone "check that every source and header compiles on its own" \
  python3 scripts/check-compiles-alone.py "$build" "$jobs"

step "tests ($build)"
ctest --test-dir "$build" --output-on-failure -j "$jobs" --timeout 300
step_done

background_wait san
export QX_SAN_PREBUILT=1
# The same for the headers under clang, whose standard headers bring along
# less than GCC's do.
background alone_clang "check that every header compiles on its own under clang" \
  python3 scripts/check-compiles-alone.py --headers-only "$san_build" "$jobs"
if [ -e "$tsan_step" ]; then
  background tsan "build of $tsan_step" tsan_build_step
fi
if [ "${#fuzz_steps[@]}" -gt 0 ]; then
  background fuzz "build of the fuzz targets and seeds" fuzz_build_step
fi

step "unit tests under ASan + UBSan ($san_build)"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir "$san_build" --output-on-failure -j "$jobs" -L unit --timeout 600
step_done

for s in scripts/test.d/*.sh; do
  [ -e "$s" ] || continue
  case "$(basename "$s")" in fuzz-*) continue ;; esac
  if [ "$s" = "$tsan_step" ]; then continue; fi
  step "$s"
  bash "$s" "$build" "$jobs"
  step_done
done
if [ -e "$tsan_step" ]; then
  background_wait tsan
  step "$tsan_step"
  bash "$tsan_step" "$build" "$jobs"
  step_done
fi

background_wait alone
background_wait alone_clang

# Each fuzz step keeps one core busy for a fixed time: once the targets and
# seeds of all of them are built, as many as there are jobs (at most four:
# each may hold 2 GB) run side by side, each with its output kept and printed
# whole when all have ended.
if [ "${#fuzz_steps[@]}" -gt 0 ]; then
  background_wait fuzz
  fuzz_parallel=$(( jobs < 4 ? jobs : 4 ))
  step "fuzz steps, $fuzz_parallel at a time"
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
echo "== all steps took $(( $(date +%s) - run_started )) s"
