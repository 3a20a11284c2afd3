#!/usr/bin/env bash
# Installs what is needed, builds everything and runs every test: first a normal
# build, then one under AddressSanitizer and UndefinedBehaviorSanitizer, then each
# fuzz target for a few seconds (scripts/fuzz.sh runs them longer).
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
cd "$here"
bash scripts/setup.sh
jobs="$(nproc)"

run_config() {
  local dir="$1"; shift
  cmake -S . -B "$dir" -G Ninja "$@" >/dev/null
  cmake --build "$dir" -j "$jobs"
  (cd "$dir" && ctest --output-on-failure -j "$jobs" --timeout 300)
}

run_config build -DCMAKE_BUILD_TYPE=RelWithDebInfo
if [ "${ZUMI_SKIP_SANITIZERS:-0}" != "1" ]; then
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    run_config build-asan -DCMAKE_BUILD_TYPE=Debug -DZUMI_SANITIZE=ON -DZUMI_BUILD_BENCH=OFF
fi
if [ "${ZUMI_SKIP_FUZZ:-0}" != "1" ]; then
  bash scripts/fuzz.sh --time 5 --jobs "$jobs"
fi
