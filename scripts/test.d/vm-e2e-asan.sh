#!/bin/bash
# The end-to-end VM cases once more with the runner built under ASan and
# UBSan (the sanitizer build, which scripts/test.sh builds before the steps):
# the handlers reach stack values at every alignment the cases lay out, and a
# misaligned access or a leak fails the case. Only the VM cases, to keep the
# step short.
# QX_SAN_TARGETS_ONLY=1 prints the programs the step needs and stops;
# QX_SAN_PREBUILT=1 skips configuring and building them (scripts/test.sh
# builds them with the unit tests, and the fuzz targets beside the step).
set -euo pipefail
jobs="${2:-$(nproc)}"
cd "$(dirname "$0")/../.."
build="${SAN_BUILD:-build-san}"
targets=(Quoxel gamebuild)
if [ "${QX_SAN_TARGETS_ONLY:-0}" = 1 ]; then echo "${targets[@]}"; exit 0; fi
if [ "${QX_SAN_PREBUILT:-0}" != 1 ]; then
  scripts/configure.sh sanitize "$build" >/dev/null
  cmake --build "$build" -j "$jobs" --target "${targets[@]}"
fi
# The sanitized runner is several times slower: each game gets longer to end.
export QX_CASE_TIMEOUT="${QX_CASE_TIMEOUT:-120}"
# The software GL driver is unloaded before the leak check, and a block of
# its one-time set-up would then read as a leak. Preloaded into the runner it
# stays loaded, and the block stays reachable, as in the soak step. (The
# suppression of Mesa's GLX frame needed the full unwinder on every
# allocation, which made each game five times slower: 44 s against 9 s for
# the seven games of arrays.game on two cores.)
# Without the driver every game would fail on that block: say why instead.
gl_driver="$(ls /usr/lib/*/dri/swrast_dri.so 2>/dev/null | head -n 1)"
[ -n "$gl_driver" ] || { echo "vm-e2e-asan.sh: the software GL driver (swrast_dri.so, package libgl1-mesa-dri) is not installed" >&2; exit 1; }
QX_CASE_RUNNER_PRELOAD="$gl_driver" \
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir "$build" --output-on-failure -j "$jobs" -R '^e2e_vm_' --timeout 600
