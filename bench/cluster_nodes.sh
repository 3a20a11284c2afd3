#!/usr/bin/env bash
# The game's mix through 1, 2 and 3 hub nodes on one PostgreSQL (a throwaway one of its own on
# loopback), each node pinned to 2 cores, one hubload process a node; then a place lookup
# (GetRating alone) on one node over PLACES players. Usage:
#   bench/cluster_nodes.sh [SECONDS] [PLACES] [BUILD_DIR]     (defaults: 10, 1000000, build)
# Set CONNECTIONS (a node's hubload connections, default 50). Cores: node n gets 2n,2n+1 of
# FIRST_CPU onwards (default 2); hubload and PostgreSQL take the others.
set -euo pipefail

seconds="${1:-10}"
places="${2:-1000000}"
build="${3:-build}"
connections="${CONNECTIONS:-50}"
first_cpu="${FIRST_CPU:-2}"
server="$build/server/zumi-server"
hubload="$build/tools/hubload/hubload"
for tool in "$server" "$hubload"; do
  [[ -x "$tool" ]] || { echo "no $tool: build the zumi-server and hubload targets first" >&2; exit 2; }
done
server="$(realpath "$server")"
hubload="$(realpath "$hubload")"
here="$(cd "$(dirname "$0")/.." && pwd)"
pgbin="$(ls -d /usr/lib/postgresql/*/bin | sort -V | tail -1)"
[[ -x "$pgbin/initdb" ]] || { echo "PostgreSQL is not installed (scripts/setup.sh installs it)" >&2; exit 2; }

work="$(mktemp -d "${TMPDIR:-/tmp}/zumi-cluster-bench.XXXXXX")"
chmod 755 "$work"
nodes=()
as_pg=()
[[ "$(id -u)" == 0 ]] && as_pg=(runuser -u postgres --)
cleanup() {
  for pid in "${nodes[@]}"; do kill -TERM "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  "${as_pg[@]}" "$pgbin/pg_ctl" -D "$work/pg" -m immediate stop >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT

# The database: trust on loopback only, its own port, no fsync (the figures are the nodes').
port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
mkdir "$work/pg"
[[ ${#as_pg[@]} -gt 0 ]] && chown postgres "$work/pg"
"${as_pg[@]}" "$pgbin/initdb" -D "$work/pg" -U zumi -A trust -E UTF8 --no-locale --no-sync >/dev/null
cat >>"$work/pg/postgresql.conf" <<EOF
port = $port
listen_addresses = '127.0.0.1'
unix_socket_directories = ''
max_connections = 200
fsync = off
shared_buffers = '256MB'
EOF
"${as_pg[@]}" "$pgbin/pg_ctl" -D "$work/pg" -l "$work/pg/server.log" -w -t 60 start >/dev/null
"$pgbin/psql" -h 127.0.0.1 -p "$port" -U zumi -d postgres -qc "CREATE DATABASE tournament" >/dev/null
url="postgresql://zumi@127.0.0.1:$port/tournament"

cat >"$work/settings.json" <<EOF
{"payloadKey": "0123456789abcdef0123456789abcdef",
 "questionsSeed": "$here/config/questions_ru.json",
 "plausibility": {"enabled": false},
 "hub": {"tokenSecret": "the-bench-nodes-share-this-key"},
 "postgres": {"poolSize": 8}}
EOF

# Starts node $1 pinned to its two cores; prints its port.
start_node() {
  local n="$1" cpus="$((first_cpu + 2 * $1)),$((first_cpu + 2 * $1 + 1))"
  coproc NODE { exec taskset -c "$cpus" "$server" --listen 127.0.0.1:0 --db "$url" --settings "$work/settings.json" 2>"$work/node$n.log"; }
  nodes+=("$NODE_PID")
  local line
  read -r -t 300 line <&"${NODE[0]}" || { echo "node $n did not start:" >&2; cat "$work/node$n.log" >&2; exit 1; }
  grep -o '127.0.0.1:[0-9]*' <<<"$line" | head -1 | cut -d: -f2
}
stop_nodes() {
  for pid in "${nodes[@]}"; do kill -TERM "$pid" 2>/dev/null || true; done
  for pid in "${nodes[@]}"; do wait "$pid" 2>/dev/null || true; done
  nodes=()
}
# Sums the hubload reports given: calls a second; the worst p99 of them.
summary() {
  python3 - "$@" <<'EOF'
import json, sys
reports = [json.load(open(path))["run"] for path in sys.argv[1:]]
rate = sum(r["perSecond"] for r in reports)
p99 = max(r["latencyMs"]["p99"] for r in reports)
errors = sum(r["errors"] + r["malformed"] + r["unanswered"] for r in reports)
print(f"{rate:10.0f} calls/s   p99 {p99:7.2f} ms   errors {errors}")
EOF
}

echo "machine: $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg); ${seconds} s a run, $connections connections a node"
for count in 1 2 3; do
  ports=()
  for ((n = 0; n < count; n++)); do ports+=("$(start_node "$n")"); done
  pids=()
  for ((n = 0; n < count; n++)); do
    "$hubload" --connections "$connections" --duration "$seconds" --requests 10000000 --pipeline 4 \
      --settings "$work/settings.json" --player-seed "$((count * 10 + n))" --json \
      "http://127.0.0.1:${ports[n]}/hello" >"$work/load$count-$n.json" 2>"$work/load$count-$n.err" &
    pids+=("$!")
  done
  for pid in "${pids[@]}"; do wait "$pid" || true; done
  reports=()
  for ((n = 0; n < count; n++)); do reports+=("$work/load$count-$n.json"); done
  printf "%d node(s): " "$count"
  summary "${reports[@]}"
  stop_nodes
done

# The place lookup at PLACES players: the players file into the database, one node on it.
awk -v n="$places" 'BEGIN {
  print "{\"format\":\"zumi-players\",\"version\":1}"
  srand(1)
  for (i = 1; i <= n; i++) {
    score = int(rand() * 50000); at = 1736121600000 + int(rand() * 600000000)
    printf "{\"id\":%d,\"guid\":\"bench-%d\",\"name\":\"player %d\",\"score\":%d,\"scoredAt\":%d,\"attempts\":5,\"attemptsStamp\":%d,\"adAttempts\":3,\"adDay\":20094,\"adCredits\":0,\"createdAt\":%d}\n",
           1000000 + i, i, i, score, at, at, at - 86400000
  }
}' >"$work/players.jsonl"
"$pgbin/psql" -h 127.0.0.1 -p "$port" -U zumi -d tournament -qc "TRUNCATE players CASCADE" >/dev/null
"$server" admin --db "$url" --settings "$work/settings.json" import-players --replace "$work/players.jsonl" >/dev/null
port0="$(start_node 0)"
"$hubload" --connections "$connections" --players "$connections" --duration "$seconds" --requests 10000000 --pipeline 4 \
  --mix GetRating=1 --settings "$work/settings.json" --json "http://127.0.0.1:$port0/hello" >"$work/places.json" 2>"$work/places.err" || true
printf "GetRating at %d players, 1 node: " "$places"
summary "$work/places.json"
stop_nodes
echo "machine load after: $(cut -d' ' -f1-3 /proc/loadavg)"
