#!/usr/bin/env bash
# Builds the libFuzzer targets of fuzz/ (clang, AddressSanitizer and UndefinedBehaviorSanitizer)
# into build-fuzz/ and runs each of them, several at a time, from its seed corpus.
#
#   scripts/fuzz.sh [--time SECONDS | --runs COUNT] [--workers W] [--jobs N] [--tag TAG] [--no-build] [TARGET...]
#                   [-- LIBFUZZER_FLAG...]
#
# --time SECONDS  each target runs this long (default 60)
# --runs COUNT    each target runs this many inputs instead, shared out among its workers
# --workers W     fuzzer processes per target, sharing its corpus (default 1)
# --jobs N        fuzzer processes running at once (default: the number of cores)
# --tag TAG       names this run's logs TARGET.TAGW.log, so a second run beside it keeps its own
# --dir DIR       the build folder (default build-fuzz)
# TARGET          hub_session player_record winner_claim question_list server_settings
#                 lang_file stored_questions (default: all)
# -- FLAGS        go to every fuzzer process as they are (e.g. -- -entropic=0)
#
# New inputs the fuzzers find go to build-fuzz/corpus/TARGET, crashes to
# build-fuzz/artifacts/TARGET/, each process's log to build-fuzz/logs/TARGET.W.log. Ends with a table of
# executions per target and fails when any target found a crash, a hang or a sanitizer report.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
cd "$here"

all_targets=(hub_session player_record winner_claim question_list server_settings lang_file stored_questions)
seconds=60
runs=""
jobs="$(nproc)"
workers=1
tag=""
out="$here/build-fuzz"
build=1
targets=()
extra=()
while [ $# -gt 0 ]; do
  case "$1" in
    --time) seconds="$2"; runs=""; shift 2 ;;
    --runs) runs="$2"; shift 2 ;;
    --jobs) jobs="$2"; shift 2 ;;
    --workers) workers="$2"; shift 2 ;;
    --tag) tag="$2"; shift 2 ;;
    --dir) out="$(realpath -m "$2")"; shift 2 ;;
    --no-build) build=0; shift ;;
    --) shift; extra=("$@"); break ;;
    -h|--help) sed -n '2,20p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) targets+=("$1"); shift ;;
  esac
done
[ ${#targets[@]} -eq 0 ] && targets=("${all_targets[@]}")

if [ "$build" = 1 ]; then
  bash scripts/setup.sh
  # Line tables only: a crash's stack keeps its lines, and the build takes a third less.
  cmake -S . -B "$out" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++-16 \
    -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -gline-tables-only -DNDEBUG" -DZUMI_FUZZ=ON -DZUMI_BUILD_TESTS=OFF -DZUMI_BUILD_BENCH=OFF >/dev/null
  cmake --build "$out" -j "$jobs" --target zumi_fuzzers
fi

if [ -x /usr/bin/llvm-symbolizer-16 ]; then export ASAN_SYMBOLIZER_PATH=/usr/bin/llvm-symbolizer-16; fi
# Leaks are looked for; allocation stacks are kept short, and stack use after return (a check
# for code that hands out pointers into its own frame, which ours does not) is left out: both
# cost a quarter of the speed. A smaller quarantine keeps many processes in memory at once.
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:malloc_context_size=5:detect_stack_use_after_return=0:quarantine_size_mb=64}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"

budget=(-max_total_time="$seconds")
[ -n "$runs" ] && budget=(-runs="$(((runs + workers - 1) / workers))")

# One fuzzer process of a target; its status goes to TARGET.W.status.
run_worker() {
  local t="$1" w="$2" status=0
  "$out/fuzz/fuzz_$t" "${budget[@]}" ${extra[@]+"${extra[@]}"} -timeout=30 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$out/artifacts/$t/" "$out/corpus/$t" "fuzz/corpus/$t" >"$out/logs/$t.$tag$w.log" 2>&1 || status=$?
  echo "$status" >"$out/logs/$t.$tag$w.status"
}

mkdir -p "$out/logs"
for t in "${targets[@]}"; do
  if [ ! -x "$out/fuzz/fuzz_$t" ]; then echo "no fuzz target $t" >&2; exit 2; fi
  mkdir -p "$out/corpus/$t" "$out/artifacts/$t"
  for w in $(seq 1 "$workers"); do rm -f "$out/logs/$t.$tag$w.log" "$out/logs/$t.$tag$w.status"; done
done
each="${seconds}s"
[ -n "$runs" ] && each="$runs runs"
echo "fuzzing ${targets[*]} ($each each, $workers process(es) per target, $jobs at a time)"
start="$(date +%s)"
for t in "${targets[@]}"; do
  for w in $(seq 1 "$workers"); do
    while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n || true; done
    run_worker "$t" "$w" &
  done
done
wait
echo "done in $(($(date +%s) - start))s"

failed=0
for t in "${targets[@]}"; do
  executions=0 verdict=ok
  for w in $(seq 1 "$workers"); do
    n="$(sed -n 's/^stat::number_of_executed_units: *//p' "$out/logs/$t.$tag$w.log" | tail -1)"
    executions=$((executions + ${n:-0}))
    status="$(cat "$out/logs/$t.$tag$w.status" 2>/dev/null || echo '?')"
    if [ "$status" != 0 ]; then verdict="FAILED (exit $status, see $out/logs/$t.$tag$w.log)"; failed=1; fi
  done
  printf '%-18s %12s executions  %s\n' "$t" "$executions" "$verdict"
done
exit "$failed"
