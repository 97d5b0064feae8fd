#!/bin/bash
# The instance and mixed-churn soak tests once more with the runner built
# under ASan and UBSan (the sanitizer build, which scripts/test.sh builds
# before the steps) and the leak check on: half a million instances, and
# surfaces, buffers, ds maps, structs and long strings every frame, made and
# given back with no memory error, and nothing left unfreed when the game
# ends. Shorter games than the main build's (fewer instances a frame, fewer
# frames), as the sanitized runner is several times slower; the memory
# ceiling is higher, as the sanitizer's shadow memory and quarantine come on
# top.
# QX_SAN_TARGETS_ONLY=1 prints the programs the step needs and stops;
# QX_SAN_PREBUILT=1 skips configuring and building them (scripts/test.sh
# builds them with the unit tests, and the fuzz targets beside the step).
set -euo pipefail
jobs="${2:-$(nproc)}"
cd "$(dirname "$0")/../.."
build="${SAN_BUILD:-build-san}"
targets=(Quoxel close_window soak_game_instances_short soak_game_mix_short)
if [ "${QX_SAN_TARGETS_ONLY:-0}" = 1 ]; then echo "${targets[@]}"; exit 0; fi
if [ "${QX_SAN_PREBUILT:-0}" != 1 ]; then
  scripts/configure.sh sanitize "$build" >/dev/null
  cmake --build "$build" -j "$jobs" --target "${targets[@]}"
fi
# The software GL driver is unloaded before the leak check, and the blocks it
# keeps for the whole process would then read as leaks no symbol names.
# Preloaded into the runner it stays loaded, and its blocks stay reachable.
SOAK_RUNNER_PRELOAD="$(ls /usr/lib/*/dri/swrast_dri.so 2>/dev/null | head -n 1)" \
SOAK_CEILING_MB=2048 ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir "$build" --output-on-failure -L soak --timeout 600
