#!/usr/bin/env bash
# The explorer's long run: plays SEQUENCES sequences (100000 unless given) on
# the real scene 0 against the real rating rules with faults, in PROCESSES
# parallel processes (at most 8, and no more than the machine's cores), each
# bounded by ZUMI_EXPLORE_TIMEOUT seconds (7200 unless set). Prints sequences
# per second and every violation found with its shrunk reproducer.
#
#   scripts/explore.sh [SEQUENCES] [PROCESSES]
#   ZUMI_EXPLORE_SEED=1000001 scripts/explore.sh 100000 8   # another stretch of seeds
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
cd "$here"

total="${1:-100000}"
cores="$(nproc)"
procs="${2:-$(( cores < 8 ? cores : 8 ))}"
if [ "$procs" -gt 8 ]; then procs=8; fi
first="${ZUMI_EXPLORE_SEED:-1}"
limit="${ZUMI_EXPLORE_TIMEOUT:-7200}"
build="${ZUMI_BUILD_DIR:-build}"

if [ ! -x "$build/tests/test_explorer" ] || [ "${ZUMI_EXPLORE_NO_BUILD:-0}" != "1" ]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build "$build" -j 3 --target test_explorer
fi

logs="$(mktemp -d)"
trap 'rm -rf "$logs"' EXIT
per=$(( (total + procs - 1) / procs ))
started="$(date +%s.%N)"
pids=()
for ((p = 0; p < procs; p++)); do
  count=$(( total - p * per < per ? total - p * per : per ))
  [ "$count" -le 0 ] && break
  ZUMI_EXPLORE_SEQUENCES="$count" ZUMI_EXPLORE_SEED=$(( first + p * per )) \
    timeout "$limit" "$build/tests/test_explorer" --gtest_filter='Explorer.Budget/*' >"$logs/$p.txt" 2>&1 &
  pids+=("$!")
done
for pid in "${pids[@]}"; do wait "$pid" || true; done
ended="$(date +%s.%N)"

played=0
violations=0
for log in "$logs"/*.txt; do
  # One line for each of the budget's ten stretches of seeds.
  if [ "$(grep -c '^explorer: ' "$log")" -eq 10 ]; then
    played=$(( played + $(grep '^explorer: ' "$log" | awk '{n += $2} END {print n}') ))
    violations=$(( violations + $(grep '^explorer: ' "$log" | awk '{n += $4} END {print n}') ))
  else
    echo "a process did not finish (timed out or crashed): $(tail -n 3 "$log")"
    violations=$(( violations + 1 ))
  fi
  grep -A1 '^seed ' "$log" || true
done
rate="$(echo "$played $started $ended" | awk '{printf "%.1f", $1 / ($3 - $2)}')"
seconds="$(echo "$started $ended" | awk '{printf "%.0f", $2 - $1}')"
echo "explore: $played sequences in $seconds s on $procs processes ($rate sequences/s), $violations violations"
[ "$violations" -eq 0 ]
