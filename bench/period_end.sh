#!/usr/bin/env bash
# A rating period's end under read load: N players imported, a server started in a period that
# ends a few seconds later, and hubload reading (places, attempts, counts) across the end. Prints
# the read latencies of the whole run (the end included), the time the end held the rules' lock
# and the time its commit took (the writes queued behind it wait that long). Usage:
#   bench/period_end.sh [PLAYERS] [BUILD_DIR]      (defaults: 1000000, build)
# SERVER_CPUS and CLIENT_CPUS (taskset lists) pin the server and the load tool.
set -euo pipefail

players="${1:-1000000}"
build="${2:-build}"
server="$build/server/zumi-server"
hubload="$build/tools/hubload/hubload"
for tool in "$server" "$hubload"; do
  [[ -x "$tool" ]] || { echo "no $tool: build the zumi-server and hubload targets first" >&2; exit 2; }
done
serverPin=()
clientPin=()
[[ -n "${SERVER_CPUS:-}" ]] && serverPin=(taskset -c "$SERVER_CPUS")
[[ -n "${CLIENT_CPUS:-}" ]] && clientPin=(taskset -c "$CLIENT_CPUS")

work="$(mktemp -d "${TMPDIR:-/tmp}/zumi-period-end.XXXXXX")"
trap 'kill "${SERVER_PID:-}" 2>/dev/null || true; rm -rf "$work"' EXIT

# A period of an hour that ends 45 s from now: time to import, start and load before it ends.
period=3600
start=$(( $(date +%s) + 45 - period ))
cat >"$work/settings.json" <<EOF
{"payloadKey": "0123456789abcdef0123456789abcdef", "questionsSeed": "",
 "plausibility": {"enabled": false},
 "tournament": {"start": "$(date -u -d "@$start" +%Y-%m-%dT%H:%M:%SZ)", "periodSeconds": $period}}
EOF
awk -v n="$players" -v now="$(( $(date +%s) * 1000 ))" 'BEGIN {
  print "{\"format\":\"zumi-players\",\"version\":1}"
  srand(1)
  for (i = 1; i <= n; i++) {
    at = now - int(rand() * 600000)
    printf "{\"guid\":\"%08x-0000-4000-8000-%012d\",\"name\":\"player %d\",\"score\":%d,\"scoredAt\":%d,\"attempts\":5,\"attemptsStamp\":%d,\"adAttempts\":3,\"adDay\":20094,\"adCredits\":0,\"createdAt\":%d}\n",
           i, i, i, int(rand() * 50000), at, at, at
  }
}' >"$work/players.jsonl"
"$server" admin --db "$work/rating.db" --settings "$work/settings.json" import-players "$work/players.jsonl" >/dev/null

coproc SERVER { exec "${serverPin[@]}" "$server" --listen 127.0.0.1:0 --db "$work/rating.db" --settings "$work/settings.json" 2>"$work/server.log"; }
read -r -t 120 line <&"${SERVER[0]}" || { echo "the server did not start:" >&2; cat "$work/server.log" >&2; exit 1; }
url="${line#listening on }/hello"
left=$(( start + period - $(date +%s) ))
echo "$players players; the period ends in $left s; reading for $(( left + 15 )) s across it"
"${clientPin[@]}" "$hubload" --connections 200 --threads 4 --mix GetRating=30,GetAttemps=20,CountUsers=10 \
  --requests 10000000 --duration $(( left + 15 )) --json "$url" 2>/dev/null |
  jq -r '"reads: \(.run.ok) answered, \(.run.errors) errors, \(.run.perSecond | floor)/s; p50 \(.run.latencyMs.p50) ms, p99 \(.run.latencyMs.p99) ms, p99.9 \(.run.latencyMs.p999) ms, max \(.run.latencyMs.max) ms"'
sleep 1
grep -E "rating period|a commit of" "$work/server.log" | sed 's/^[^ ]* //'
