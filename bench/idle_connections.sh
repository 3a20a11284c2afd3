#!/usr/bin/env bash
# Many idle hub connections held by one zumi-server: the server's resident memory per idle
# connection, and a new player's connect-and-call time while they are held. The connections come
# from tools/hubidle, spread over several loopback source addresses (127.0.0.2, ...): one address
# has only as many ports toward the server as net.ipv4.ip_local_port_range gives (about 28,000).
# Usage:
#   bench/idle_connections.sh [CONNECTIONS] [BUILD_DIR]      (defaults: 100000, build)
# Environment: SERVER_CPUS (default 13,14), CLIENT_CPUS (default 3-12), PROBES (new players timed,
# default 200), CLIENT_THREADS (hubidle's threads, default 8).
# Raises this shell's descriptor limit (both processes need one descriptor a connection); as
# root it can, otherwise the hard limit stands and the run says so.
set -euo pipefail

connections="${1:-100000}"
build="${2:-build}"
server="$build/server/zumi-server"
hubidle="$build/tools/hubidle/hubidle"
server_cpus="${SERVER_CPUS:-13,14}"
client_cpus="${CLIENT_CPUS:-3-12}"
probes="${PROBES:-200}"
client_threads="${CLIENT_THREADS:-8}"
for program in "$server" "$hubidle"; do
  [[ -x "$program" ]] || { echo "no $program: build the zumi-server and hubidle targets first" >&2; exit 2; }
done

want=$((connections + 10000))
if [[ "$(ulimit -Hn)" != unlimited && "$(ulimit -Hn)" -lt "$want" ]]; then
  ulimit -Hn "$want" 2>/dev/null || echo "note: the hard descriptor limit stays $(ulimit -Hn) (not root?)"
fi
ulimit -n "$(ulimit -Hn)"
if [[ "$(ulimit -n)" != unlimited && "$(ulimit -n)" -lt $((connections + 1000)) ]]; then
  # Both the server and the tool need one descriptor a connection, and the server some spare ones
  # for the new players timed meanwhile.
  echo "note: the descriptor limit is $(ulimit -n) and cannot be raised here (no CAP_SYS_RESOURCE?):" \
    "holding $(($(ulimit -n) - 1000)) connections instead of $connections"
  connections=$(($(ulimit -n) - 1000))
fi
read -r port_low port_high </proc/sys/net/ipv4/ip_local_port_range
per_source=$(((port_high - port_low) * 9 / 10))
sources=$(((connections + per_source - 1) / per_source))
((sources < 2)) && sources=2

work="$(mktemp -d "${TMPDIR:-/tmp}/zumi-idle-bench.XXXXXX")"
server_pid=""
cleanup() {
  [[ -n "$server_pid" ]] && kill "$server_pid" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

cat >"$work/settings.json" <<EOF
{"payloadKey": "0123456789abcdef0123456789abcdef", "questionsSeed": "",
 "plausibility": {"enabled": false}}
EOF
rss_kb() { awk '/VmRSS/ { print $2 }' "/proc/$server_pid/status"; }

echo "machine    $(nproc) cores, load average $(cut -d' ' -f1-3 /proc/loadavg); $(free -g | awk '/Mem:/ { print $7 }') GiB available"
echo "limits     descriptors $(ulimit -n); ports $port_low-$port_high, so $sources source addresses"
taskset -c "$server_cpus" "$server" --listen 127.0.0.1:0 --db "$work/rating.db" --settings "$work/settings.json" \
  >"$work/server.out" 2>"$work/server.log" &
server_pid=$!
for _ in $(seq 200); do grep -q "listening on" "$work/server.out" 2>/dev/null && break; sleep 0.05; done
url=$(sed -n 's/^listening on //p' "$work/server.out")
[[ -n "$url" ]] || { echo "zumi-server did not start:" >&2; cat "$work/server.log" >&2; exit 1; }
before=$(rss_kb)
echo "server     $url on cores $server_cpus, $(ls "/proc/$server_pid/task" | wc -l) threads, resident $((before / 1024)) MB before any connection"

mkfifo "$work/go"
taskset -c "$client_cpus" "$hubidle" --connections "$connections" --sources "$sources" --threads "$client_threads" \
  --probes "$probes" --wait-stdin "$url/hello" <"$work/go" >"$work/hubidle.out" 2>&1 &
client_pid=$!
exec 3>"$work/go"  # holds the fifo open: the tool waits for its line
for _ in $(seq 6000); do grep -q "^idle" "$work/hubidle.out" && break; sleep 0.1; done
sleep 2  # the last handshakes' buffers settle
idle=$(rss_kb)
for _ in $(seq 6000); do grep -q "^held" "$work/hubidle.out" && break; sleep 0.1; done
after=$(rss_kb)
cat "$work/hubidle.out"
open=$(awk '/^idle/ { print $2 }' "$work/hubidle.out")
echo "resident   $((idle / 1024)) MB with $open idle connections: $(awk -v a="$idle" -v b="$before" -v n="$open" 'BEGIN { printf "%.2f", (a - b) / n }') KB each (goal: under 6 KB)"
echo "           $((after / 1024)) MB after the probes"
echo "server CPU $(awk -v tick="$(getconf CLK_TCK)" '{ printf "%.1f", ($14 + $15) / tick }' "/proc/$server_pid/stat") s so far"
echo >&3
exec 3>&-
wait "$client_pid" || echo "hubidle reported failures (see above)"
echo "machine    load average $(cut -d' ' -f1-3 /proc/loadavg) at the end"
