#!/usr/bin/env bash
# Times the operator's players file at scale: writing a file of N players, importing it into an
# empty database, starting a server on that database (until its "listening on" line) and
# exporting the players again. Usage:
#   bench/players_import.sh [PLAYERS] [BUILD_DIR]      (defaults: 1000000, build)
# Set CPUS (taskset list, e.g. CPUS=2,3) to pin the server's work to those cores. Set DATABASE
# to an empty PostgreSQL database's URL (postgresql://USER@HOST:PORT/DB, the password in
# PGPASSWORD) to time the PostgreSQL store instead of a SQLite file.
set -euo pipefail

players="${1:-1000000}"
build="${2:-build}"
server="$build/server/zumi-server"
[[ -x "$server" ]] || { echo "no $server: build the zumi-server target first" >&2; exit 2; }
here="$(cd "$(dirname "$0")/.." && pwd)"
pin=()
[[ -n "${CPUS:-}" ]] && pin=(taskset -c "$CPUS")

work="$(mktemp -d "${TMPDIR:-/tmp}/zumi-players-bench.XXXXXX")"
trap 'rm -rf "$work"' EXIT
cat >"$work/settings.json" <<EOF
{"payloadKey": "0123456789abcdef0123456789abcdef",
 "questionsSeed": "$here/config/questions_ru.json"}
EOF
database="${DATABASE:-$work/rating.db}"
admin=("${pin[@]}" "$server" admin --db "$database" --settings "$work/settings.json")

seconds() { date +%s.%N; }
elapsed() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", b - a }'; }

# Every field of a player, scores spread so that many are equal (ties ranked by their time).
awk -v n="$players" 'BEGIN {
  print "{\"format\":\"zumi-players\",\"version\":1}"
  srand(1)
  for (i = 1; i <= n; i++) {
    score = int(rand() * 50000); at = 1736121600000 + int(rand() * 600000000)
    printf "{\"id\":%d,\"guid\":\"%08x-%04x-4%03x-8%03x-%012d\",\"name\":\"player %d\",\"score\":%d,\"scoredAt\":%d,\"attempts\":%d,\"attemptsStamp\":%d,\"adAttempts\":3,\"adDay\":20094,\"adCredits\":0,\"createdAt\":%d",
           i, i, int(rand() * 65536), int(rand() * 4096), int(rand() * 4096), int(rand() * 1000000), i, score, at, int(rand() * 6), at, at - 86400000
    if (i % 10 == 0) printf ",\"credits\":[{\"startedAt\":%d}]", at
    print "}"
  }
}' >"$work/players.jsonl"
echo "players file: $players players, $(du -m "$work/players.jsonl" | cut -f1) MB"

# CPU seconds beside the wall time: on a loaded machine the wall time is mostly waiting.
t0=$(seconds)
/usr/bin/time -f "%U %S" -o "$work/import.cpu" "${admin[@]}" import-players "$work/players.jsonl" >/dev/null
t1=$(seconds)
echo "import:     $(elapsed "$t0" "$t1") s ($(awk '{ printf "%.2f", $1 + $2 }' "$work/import.cpu") s of CPU)"

# The start: from the process's birth to its "listening on" line (players loaded, index built).
t0=$(seconds)
coproc SERVER { exec "${pin[@]}" "$server" --listen 127.0.0.1:0 --db "$database" --settings "$work/settings.json" 2>"$work/server.log"; }
read -r -t 120 line <&"${SERVER[0]}" || { echo "the server did not start:" >&2; cat "$work/server.log" >&2; exit 1; }
t1=$(seconds)
cpu=$(awk -v tick="$(getconf CLK_TCK)" '{ printf "%.2f", ($14 + $15) / tick }' "/proc/$SERVER_PID/stat")
echo "start-up:   $(elapsed "$t0" "$t1") s ($cpu s of CPU; $line)"
rss=$(awk '/VmRSS/ { print $2 }' "/proc/$SERVER_PID/status")
echo "resident:   $((rss / 1024)) MB"
kill -TERM "$SERVER_PID"
wait "$SERVER_PID" || true

t0=$(seconds)
"${admin[@]}" export-players "$work/again.jsonl" >/dev/null
t1=$(seconds)
echo "export:     $(elapsed "$t0" "$t1") s"
cmp -s "$work/players.jsonl" "$work/again.jsonl" && echo "round trip: the export is the imported file, byte for byte" \
  || echo "round trip: the export differs from the imported file"
