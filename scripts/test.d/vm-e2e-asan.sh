#!/bin/bash
# The end-to-end VM cases once more with the runner built under ASan and
# UBSan (the sanitizer build, which scripts/test.sh builds before the steps):
# the handlers reach stack values at every alignment the cases lay out, and a
# misaligned access or a leak fails the case. Only the VM cases, to keep the
# step short.
set -euo pipefail
jobs="${2:-$(nproc)}"
cd "$(dirname "$0")/../.."
build="${SAN_BUILD:-build-san}"
scripts/configure.sh sanitize "$build" >/dev/null
cmake --build "$build" -j "$jobs" --target Quoxel gamebuild
# The sanitized runner is several times slower: each game gets longer to end.
export QX_CASE_TIMEOUT="${QX_CASE_TIMEOUT:-120}"
# Mesa's GLX driver leaks one block of its own set-up; the full unwinder lets
# the suppression see the Mesa frame beneath the unloaded driver's.
LSAN_OPTIONS=suppressions="$PWD/scripts/lsan.supp" ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:fast_unwind_on_malloc=0 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir "$build" --output-on-failure -j "$jobs" -R '^e2e_vm_' --timeout 600
