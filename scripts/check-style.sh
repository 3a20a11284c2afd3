#!/usr/bin/env bash
# The house style: every C++ file formatted by .clang-format, and the units of a build free of
# what .clang-tidy flags (bugprone and performance checks).
#   bash scripts/check-style.sh                 check the format, then lint the units of build/
#   bash scripts/check-style.sh --fix           reformat every file in place (no lint)
#   bash scripts/check-style.sh --format-only   only the format check
#   bash scripts/check-style.sh --lint-only     only the lint
#   bash scripts/check-style.sh --build DIR     lint the units of DIR's compile_commands.json
#   bash scripts/check-style.sh --jobs N        lint N units at a time (default: all cores)
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
cd "$here"

fix=0
lint=1
format_check=1
build=build
jobs="$(nproc)"
while [ $# -gt 0 ]; do
  case "$1" in
    --fix) fix=1; lint=0 ;;
    --format-only) lint=0 ;;
    --lint-only) format_check=0 ;;
    --build) build="$2"; shift ;;
    --jobs) jobs="$2"; shift ;;
    *) echo "usage: $0 [--fix | --format-only | --lint-only] [--build DIR] [--jobs N]" >&2; exit 2 ;;
  esac
  shift
done

format=clang-format-16
tidy=clang-tidy-16
for tool in "$format" "$tidy"; do
  command -v "$tool" >/dev/null || { echo "$tool is missing: run scripts/setup.sh" >&2; exit 2; }
done

mapfile -t sources < <(git ls-files '*.cpp' '*.h' '*.ipp')

if [ "$fix" = 1 ]; then
  printf '%s\0' "${sources[@]}" | xargs -0 -P "$jobs" -n 20 "$format" -i
  echo "formatted ${#sources[@]} files"
  exit 0
fi

if [ "$format_check" = 1 ]; then
  report="$(mktemp)"
  if ! printf '%s\0' "${sources[@]}" | xargs -0 -P "$jobs" -n 20 "$format" --dry-run --Werror 2>"$report"; then
    grep -oE '^[^ :]+\.(cpp|h|ipp):[0-9]+:[0-9]+: (warning|error)' "$report" | cut -d: -f1 | sort -u |
      sed 's/^/not formatted: /' >&2
    rm -f "$report"
    echo "format check failed: bash scripts/check-style.sh --fix formats them" >&2
    exit 1
  fi
  rm -f "$report"
  echo "format: ${#sources[@]} files as .clang-format says"
fi

[ "$lint" = 1 ] || exit 0
[ -f "$build/compile_commands.json" ] || { echo "no $build/compile_commands.json: build first" >&2; exit 2; }
# The project's own units only (not the generated ones nor the fuzz targets' clang build); the
# tests are linted too, since they hold threads and sockets of their own. In a unity build
# (ZUMI_UNITY) the units are the batches, each including its files.
build_abs="$(cd "$build" && pwd)"
folders="analytics|app|audio|bench|datamodel|engine|game|localisation|net|quiz|runner|scenes|screens|server|shared|tests|tools|wire"
units_regex="^($here/($folders)/.*\\.cpp|$build_abs/.*/Unity/unity_[0-9]+_cxx\\.cxx)\$"
lint_report="$(mktemp)"
# Asio looks for clang's old coroutine TS; clang 16 speaks the standard's coroutines. A unity
# batch includes .cpp files on purpose (suspicious-include).
run-clang-tidy-16 -quiet -p "$build" -j "$jobs" -clang-tidy-binary "$(command -v "$tidy")" \
  -extra-arg=-DBOOST_ASIO_HAS_CO_AWAIT=1 -extra-arg=-Wno-unknown-warning-option \
  -checks=-bugprone-suspicious-include "$units_regex" \
  >"$lint_report" 2>&1 || {
  grep -E '^/.*: (error|warning):' "$lint_report" | sort -u | head -200 >&2
  rm -f "$lint_report"
  echo "lint failed (.clang-tidy's checks)" >&2
  exit 1
}
rm -f "$lint_report"
echo "lint: clean"
