#!/usr/bin/env bash
# Installs what is needed, builds everything and runs every test: first a normal
# build (warnings are errors) and the style check, then a build under AddressSanitizer
# and UndefinedBehaviorSanitizer, one of the threaded parts under ThreadSanitizer, then
# each fuzz target for a few seconds (scripts/fuzz.sh runs them longer).
# ZUMI_SKIP_STYLE=1, ZUMI_SKIP_SANITIZERS=1 and ZUMI_SKIP_FUZZ=1 leave those parts out.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
cd "$here"
bash scripts/setup.sh
jobs="$(nproc)"

# run_config DIR CTEST_ARGS CMAKE_ARGS...: configure, build and test one configuration.
run_config() {
  local dir="$1" ctest_args="$2"; shift 2
  cmake -S . -B "$dir" -G Ninja -DZUMI_WERROR=ON "$@" >/dev/null
  # A unity batch is one unit: no two of its files may define the same name.
  python3 scripts/check-unity.py "$dir"
  cmake --build "$dir" -j "$jobs"
  # shellcheck disable=SC2086
  (cd "$dir" && ctest --output-on-failure -j "$jobs" --timeout 300 $ctest_args)
}

# Line tables only (-g1): stack traces keep their file and line, and the builds take a third less.
run_config build "" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG"
if [ "${ZUMI_SKIP_STYLE:-0}" != "1" ]; then
  # The lint parses every unit again (about half an hour of one core): on a small machine
  # only the format is checked, unless ZUMI_LINT=1 asks for the lint too.
  if [ "$jobs" -ge 8 ] || [ "${ZUMI_LINT:-0}" = "1" ]; then
    bash scripts/check-style.sh --build build --jobs "$jobs"
  else
    bash scripts/check-style.sh --format-only
    echo "lint: left out on $jobs cores (ZUMI_LINT=1 runs it)"
  fi
fi
if [ "${ZUMI_SKIP_SANITIZERS:-0}" != "1" ]; then
  # The package test packs files, the same in every build: the plain build runs it. (-O0: at -O1
  # the sanitized units take twice as long to compile as the tests save in running.)
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    run_config build-asan "-E ^js_package$" -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O0 -g1" \
    -DZUMI_SANITIZE=ON -DZUMI_BUILD_BENCH=OFF
  # ThreadSanitizer on the code that runs threads of its own: the engine, the network layer and
  # the server, with their tests. GCC's maybe-uninitialized misreads std::optional at -O1.
  cmake -S . -B build-tsan -G Ninja -DZUMI_WERROR=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1 -Wno-maybe-uninitialized" -DZUMI_TSAN=ON \
    -DZUMI_BUILD_BENCH=OFF >/dev/null
  cmake --build build-tsan -j "$jobs" --target test_engine test_net test_server
  (cd build-tsan && TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 \
    ctest --output-on-failure -j "$jobs" --timeout 300 -L '^(engine|net|server)$')
fi
if [ "${ZUMI_SKIP_FUZZ:-0}" != "1" ]; then
  bash scripts/fuzz.sh --time 5 --jobs "$jobs"
fi
