#!/bin/bash
# Configures one of the test builds, the same way wherever it is asked for, so
# that the steps sharing a build never reconfigure it under other options.
#   configure.sh main DIR       the runner, tools and tests (RelWithDebInfo)
#   configure.sh quickstart DIR the main build as the README's two commands
#                               share it: `make demo` builds the runner, the
#                               builder and the demo game in it, `make test`
#                               the rest (QX_BENCH off, QX_UNIT_AREA_TESTS on)
#   configure.sh sanitize DIR   clang with ASan + UBSan and the fuzz targets:
#                               the unit tests, the VM games and the fuzzers
#   configure.sh thread DIR     ThreadSanitizer, for the threaded code's tests
# Both checking builds compile the VM's fused handlers and the game-file
# builder unoptimised (see QX_FUSED_HANDLERS_OPTIONS and QX_BUILDER_OPTIONS in
# CMakeLists.txt) and the runtime as one shared library (QX_SHARED_RUNTIME).
# QX_UNITY (default ON here) compiles the sources in batches; set QX_UNITY=OFF
# to configure a tree for rebuilding one file at a time. QX_BENCH (default ON)
# builds the benchmark programs and QX_UNIT_AREA_TESTS (default OFF) makes
# each unit-test area one test: the quickstart build turns the first off (no
# test runs a benchmark) and the second on (a process for each of 1,600
# cases costs four times the run).
set -euo pipefail
kind="$1"; dir="$2"
cd "$(dirname "$0")/.."
common=(-S . -B "$dir" -G Ninja -DQX_UNITY="${QX_UNITY:-ON}")
if [ "$kind" = quickstart ]; then
  kind=main
  export QX_BENCH="${QX_BENCH:-OFF}" QX_UNIT_AREA_TESTS="${QX_UNIT_AREA_TESTS:-ON}"
fi
case "$kind" in
  main)
    # Line tables, not full debug information: a backtrace names the lines,
    # and the largest handler file compiles in half the time.
    cmake "${common[@]}" -DQX_BENCH="${QX_BENCH:-ON}" -DQX_UNIT_AREA_TESTS="${QX_UNIT_AREA_TESTS:-OFF}" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" ;;
  sanitize)
    # -O1 keeps the sanitized tests and fuzz runs quick; line tables are all a
    # report's stack trace needs.
    CC=clang CXX=clang++ cmake "${common[@]}" -DQX_SANITIZE=ON -DQX_FUZZ=ON -DQX_SHARED_RUNTIME=ON -DCMAKE_BUILD_TYPE=Debug -DQX_FUSED_HANDLERS_OPTIONS=-O0 -DQX_BUILDER_OPTIONS=-O0 \
      -DCMAKE_C_FLAGS_DEBUG="-O1 -g1" -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g1" ;;
  thread)
    cmake "${common[@]}" -DQX_BENCH=OFF -DQX_SHARED_RUNTIME=ON -DCMAKE_BUILD_TYPE=Debug -DQX_FUSED_HANDLERS_OPTIONS=-O0 -DQX_BUILDER_OPTIONS=-O0 -DCMAKE_CXX_FLAGS_DEBUG=-g1 -DCMAKE_C_FLAGS_DEBUG=-g1 \
      -DCMAKE_CXX_FLAGS="-fsanitize=thread -O1" -DCMAKE_C_FLAGS="-fsanitize=thread -O1" \
      -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=thread" ;;
  *) echo "configure.sh: unknown build kind $kind" >&2; exit 2 ;;
esac
