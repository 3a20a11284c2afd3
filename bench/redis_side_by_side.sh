#!/usr/bin/env bash
# The rating hub beside Redis 7 on the same pinned cores, driven with the same connection counts
# and pipeline depths, in one run:
#   - reads: the hub's read-only mix (GetRating, GetAttemps, CountUsers) through hubload against
#     ZREVRANK through redis-benchmark, both on a rating of PLAYERS players;
#   - durable writes: "SetScore" alone against ZADD on a Redis with appendfsync always;
#   - the game's mix with 20 % "SetScore" (no Redis counterpart; its goal is absolute).
# Prints every figure, the ratio hub / Redis, and the goals. Usage:
#   bench/redis_side_by_side.sh [BUILD_DIR]          (default: build)
# Environment: SERVER_CPUS (default 13,14: the cores both servers are pinned to, one server at a
# time), CLIENT_CPUS (default 3-12), PLAYERS (100000), SECONDS_EACH (5), HUB_THREADS (client
# threads of hubload, 6), WORK_DIR (a folder on a real disk for the databases, default $TMPDIR).
# Redis is for this benchmark only: without redis-server and redis-benchmark (scripts/setup.sh
# installs them) the script says so and exits 0 without measuring anything.
set -euo pipefail

build="${1:-build}"
here="$(cd "$(dirname "$0")/.." && pwd)"
server="$build/server/zumi-server"
hubload="$build/tools/hubload/hubload"
server_cpus="${SERVER_CPUS:-13,14}"
client_cpus="${CLIENT_CPUS:-3-12}"
players="${PLAYERS:-100000}"
seconds_each="${SECONDS_EACH:-5}"
hub_threads="${HUB_THREADS:-6}"

for tool in redis-server redis-benchmark redis-cli; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "skipped: $tool is not installed (scripts/setup.sh installs redis-server and redis-tools)"
    exit 0
  fi
done
for program in "$server" "$hubload"; do
  [[ -x "$program" ]] || { echo "no $program: build the zumi-server and hubload targets first" >&2; exit 2; }
done
command -v jq >/dev/null || { echo "jq is needed to read hubload's report" >&2; exit 2; }

work="$(mktemp -d "${WORK_DIR:-${TMPDIR:-/tmp}}/zumi-redis-bench.XXXXXX")"
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

free_port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'; }
on_clients() { taskset -c "$client_cpus" "$@"; }

echo "machine    $(nproc) cores, load average $(cut -d' ' -f1-3 /proc/loadavg) at the start; server cores $server_cpus, client cores $client_cpus"
echo "versions   $(redis-server --version | cut -d' ' -f1-3), $("$server" --version | head -1)"
echo "rating     $players players in each; ${seconds_each} s a hub run"

# --- Redis -----------------------------------------------------------------------------------

start_redis() {  # PORT DIR extra-config...
  local port="$1" dir="$2"
  shift 2
  mkdir -p "$dir"
  taskset -c "$server_cpus" redis-server --port "$port" --bind 127.0.0.1 --dir "$dir" --save "" --daemonize no \
    --logfile "$dir/redis.log" "$@" &
  pids+=($!)
  for _ in $(seq 100); do redis-cli -p "$port" ping >/dev/null 2>&1 && return 0; sleep 0.05; done
  echo "redis-server on port $port did not start" >&2
  exit 1
}

# members p:000000000000 .. as redis-benchmark's __rand_int__ writes them (12 digits)
seed_redis() {  # PORT
  awk -v n="$players" 'BEGIN { srand(1); for (i = 0; i < n; i++) printf "ZADD board %d p:%012d\n", int(rand() * 50000), i }' |
    redis-cli -p "$1" --pipe >/dev/null
}

# redis-benchmark's CSV: "test","rps","avg_latency_ms","min_latency_ms","p50_latency_ms","p95_latency_ms","p99_latency_ms","max_latency_ms"
redis_run() {  # PORT CONNECTIONS PIPELINE REQUESTS command...
  local port="$1" c="$2" p="$3" n="$4"
  shift 4
  on_clients redis-benchmark -p "$port" -c "$c" -P "$p" -n "$n" -r "$players" --threads 4 --csv "$@" 2>/dev/null |
    tail -1 | tr -d '"' | awk -F, '{ printf "%.0f %.2f\n", $2, $7 }'
}

redis_port=$(free_port)
start_redis "$redis_port" "$work/redis"
seed_redis "$redis_port"
durable_port=$(free_port)
start_redis "$durable_port" "$work/redis-durable" --appendonly yes --appendfsync always
declare -A redis
for c in 200 1000; do
  redis[read,$c,1]=$(redis_run "$redis_port" "$c" 1 "${READS_UNPIPELINED:-600000}" ZREVRANK board p:__rand_int__)
  redis[read,$c,8]=$(redis_run "$redis_port" "$c" 8 "${READS_PIPELINED:-3000000}" ZREVRANK board p:__rand_int__)
done
redis[write,64,1]=$(redis_run "$durable_port" 64 1 "${DURABLE_WRITES:-150000}" ZADD board __rand_int__ p:__rand_int__)
for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
wait 2>/dev/null || true
pids=()

# --- the hub ---------------------------------------------------------------------------------

key=0123456789abcdef0123456789abcdef
cat >"$work/settings.json" <<EOF
{"payloadKey": "$key", "questionsSeed": "",
 "plausibility": {"enabled": false}}
EOF
awk -v n="$players" 'BEGIN {
  print "{\"format\":\"zumi-players\",\"version\":1}"
  srand(1)
  for (i = 1; i <= n; i++) {
    at = 1736121600000 + int(rand() * 600000000)
    printf "{\"guid\":\"seed-%012d\",\"name\":\"player %d\",\"score\":%d,\"scoredAt\":%d,\"attempts\":5,\"attemptsStamp\":%d,\"adAttempts\":3,\"adDay\":20094,\"adCredits\":0,\"createdAt\":%d}\n",
           i, i, int(rand() * 50000), at, at, at
  }
}' >"$work/players.jsonl"
"$server" admin --db "$work/rating.db" --settings "$work/settings.json" import-players "$work/players.jsonl" >/dev/null

hub_port=$(free_port)
taskset -c "$server_cpus" "$server" --listen "127.0.0.1:$hub_port" --db "$work/rating.db" --settings "$work/settings.json" \
  >"$work/server.out" 2>"$work/server.log" &
server_pid=$!
pids+=("$server_pid")
for _ in $(seq 200); do grep -q "listening on" "$work/server.out" 2>/dev/null && break; sleep 0.05; done
grep -q "listening on" "$work/server.out" || { echo "zumi-server did not start:" >&2; cat "$work/server.log" >&2; exit 1; }
threads=$(ls "/proc/$server_pid/task" | wc -l)
echo "hub        zumi-server with $threads threads (its I/O threads: hub.ioThreads, default one per core it may run on)"

# hubload's own players (the same ones in every run) come on top of the imported ones.
server_cpu() { awk '{ print $14 + $15 }' "/proc/$server_pid/stat"; }
# The server's socket writes over the middle of a run (from 1 s in, for SECONDS_EACH - 2 s),
# counted by perf where it may trace system calls; "-" without it.
count_writes() {  # -> writes a second, in the background into $work/writes
  rm -f "$work/writes"
  command -v perf >/dev/null 2>&1 || return 0
  local window=$((seconds_each > 3 ? seconds_each - 2 : 1))
  (sleep 1
   perf stat -x, -e syscalls:sys_enter_sendto,syscalls:sys_enter_sendmsg,syscalls:sys_enter_writev \
     -p "$server_pid" -o "$work/perf.csv" -- sleep "$window" >/dev/null 2>&1 &&
     awk -F, -v t="$window" '$1 ~ /^[0-9]+$/ { n += $1 } END { print n / t }' "$work/perf.csv" >"$work/writes") &
}
hub_run() {  # CONNECTIONS PIPELINE MIX -> "rate p99 [FAILED]", and the run's CPU and writes per call in $work/cost
  local report cpu0 writes
  cpu0=$(server_cpu)
  count_writes
  report=$(ZUMI_PAYLOAD_KEY=$key on_clients "$hubload" --connections "$1" --players 1000 --pipeline "$2" \
    --mix "$3" --duration "$seconds_each" --requests 10000000 --threads "$hub_threads" --player-seed 7 \
    --timeout 30 --json "http://127.0.0.1:$hub_port/hello" 2>"$work/hubload.log") || true
  wait
  writes=$(cat "$work/writes" 2>/dev/null || echo -)
  if [[ "$(jq -r '.wellFormed' <<<"$report" 2>/dev/null)" != true ]]; then
    echo "0 0 FAILED"
    return
  fi
  # Set-up (connections, players) is in these too, a small part of a run.
  awk -v c0="$cpu0" -v c1="$(server_cpu)" -v w="$writes" -v n="$(jq '.run.completed' <<<"$report")" -v rate="$(jq '.run.perSecond' <<<"$report")" \
    -v tick="$(getconf CLK_TCK)" -v label="$1 conns, $2 in flight, $3" \
    'BEGIN { printf "%-70s %6.1f us of server CPU a call, %s socket writes a call\n", label, (c1 - c0) / tick * 1e6 / n, (w == "-" ? "-" : sprintf("%.2f", w / rate)) }' >>"$work/cost"
  jq -r '"\(.run.perSecond | floor) \(.run.latencyMs.p99 * 100 | round / 100)"' <<<"$report"
}

reads=GetRating=40,GetAttemps=40,CountUsers=20
game=GetRating=30,GetAttemps=20,CountUsers=10,TOPScore=10,GetTop10Scores=10,SetScore=20
declare -A hub
for c in 200 1000; do
  hub[read,$c,1]=$(hub_run "$c" 1 "$reads")
  hub[read,$c,8]=$(hub_run "$c" 8 "$reads")
done
hub[game,200,1]=$(hub_run 200 1 "$game")
hub[write,64,1]=$(hub_run 64 1 SetScore=1)
rss=$(awk '/VmRSS/ { print $2 }' "/proc/$server_pid/status")
cpu=$(awk -v tick="$(getconf CLK_TCK)" '{ printf "%.1f", ($14 + $15) / tick }' "/proc/$server_pid/stat")

# --- the table -------------------------------------------------------------------------------

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.2f", a / b; else print "-" }'; }
verdict() { awk -v v="$1" -v goal="$2" 'BEGIN { print (v >= goal ? "met" : "missed") }'; }
row() {  # LABEL HUB REDIS GOAL_RATIO [P99_GOAL_MS]
  local label="$1" h="$2" r="$3" goal="$4" p99goal="${5:-}"
  read -r hrate hp99 hfail <<<"$h"
  read -r rrate rp99 <<<"${r:-0 0}"
  local rat
  rat=$(ratio "$hrate" "$rrate")
  local note="ratio goal $goal: $(verdict "$rat" "$goal")"
  [[ "$goal" == "-" ]] && note=""
  [[ -n "$p99goal" ]] && note="$note; p99 under $p99goal ms: $(awk -v p="$hp99" -v g="$p99goal" 'BEGIN { print (p < g ? "met" : "missed") }')"
  [[ -n "${hfail:-}" ]] && note="hub run FAILED (see hubload's report)"
  printf "%-34s %10s/s p99 %7s ms | %10s/s p99 %6s ms | %5s  %s\n" "$label" "$hrate" "$hp99" "$rrate" "$rp99" "$rat" "$note"
}
echo
printf "%-34s %-28s | %-26s | %5s\n" "run" "zumi-server" "redis-server" "ratio"
row "reads, 200 conns, 1 in flight" "${hub[read,200,1]}" "${redis[read,200,1]}" 1
row "reads, 1000 conns, 1 in flight" "${hub[read,1000,1]}" "${redis[read,1000,1]}" 1 10
row "reads, 200 conns, 8 in flight" "${hub[read,200,8]}" "${redis[read,200,8]}" 0.5
row "reads, 1000 conns, 8 in flight" "${hub[read,1000,8]}" "${redis[read,1000,8]}" 0.5
row "durable writes, 64 conns" "${hub[write,64,1]}" "${redis[write,64,1]}" 1
read -r grate gp99 gfail <<<"${hub[game,200,1]}"
printf "%-34s %10s/s p99 %7s ms | %26s |        goal 50000/s: %s; p99 under 10 ms: %s\n" "game mix (20 % SetScore), 200" \
  "$grate" "$gp99" "(no counterpart)" "$(verdict "$grate" 50000)" "$(awk -v p="$gp99" 'BEGIN { print (p < 10 ? "met" : "missed") }')"
echo
echo "reads: hub mix $reads against ZREVRANK; durable writes: hub SetScore against ZADD with appendfsync always"
echo "server's cost a call (each run, set-up included):"
cat "$work/cost"
echo "zumi-server afterwards: resident $((rss / 1024)) MB, $cpu s of CPU over all runs"
echo "machine    load average $(cut -d' ' -f1-3 /proc/loadavg) at the end"
