#!/usr/bin/env bash
# Load benchmark of the welcome GET on loopback: tavaserver (installed from
# the build into a temporary folder, log off) against the minimal Beast
# server of this folder, each driven by wrk with the same load.
# Usage: bench/wrk-welcome.sh [BUILD_DIR] [SECONDS] [CONNECTIONS] [ROUNDS]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$top/build}
seconds=${2:-10}
connections=${3:-64}
rounds=${4:-3}
threads=$(( $(nproc) < 4 ? $(nproc) : 4 ))

work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

cmake --install "$build" --prefix "$work" > /dev/null
# The settings are written by the tool of this checkout's build, also when an
# older build is measured.
ini_tool=$top/build/tests/support/tava-ini
[ -x "$ini_tool" ] || ini_tool=$build/tests/support/tava-ini
"$ini_tool" "$work" --server ListenAddress=127.0.0.1 --server Port=0 --log Level=0

"$work/tavaserver" > "$work/server.out" 2>&1 &
pids+=($!)
for _ in $(seq 100); do grep -q "listening on" "$work/server.out" && break; sleep 0.05; done
server_port=$(sed -n 's/.*listening on http:\/\/[^:]*:\([0-9]*\)\/.*/\1/p' "$work/server.out")

base_port=$(( 20000 + RANDOM % 20000 ))
"$build/bench/BeastBaseline" "$base_port" &
pids+=($!)
sleep 0.3

path=/soap/IVerwerkSynchroneKennisgevingService
run() {  # URL -> requests per second
  wrk -t"$threads" -c"$connections" -d"${seconds}s" "$1" | awk '/Requests\/sec/ {print $2}'
}
curl -sf "http://127.0.0.1:$server_port/Lm_RoreZUR_VSK$path" > /dev/null
# Alternating rounds, so that both see the same machine; the medians count.
server_all=() base_all=()
for round in $(seq "$rounds"); do
  server_all+=("$(run "http://127.0.0.1:$server_port/Lm_RoreZUR_VSK$path")")
  base_all+=("$(run "http://127.0.0.1:$base_port$path")")
done
median() { printf '%s\n' "$@" | sort -g | awk '{a[NR] = $1} END {print a[int((NR + 1) / 2)]}'; }
server_rps=$(median "${server_all[@]}")
base_rps=$(median "${base_all[@]}")
ratio=$(awk -v a="$server_rps" -v b="$base_rps" 'BEGIN {printf "%.2f", a / b}')
echo "welcome GET, $connections connections, ${seconds}s x $rounds rounds, wrk threads $threads"
echo "  tavaserver:     ${server_all[*]} requests/s (median $server_rps)"
echo "  Beast baseline: ${base_all[*]} requests/s (median $base_rps)"
echo "  ratio:          $ratio (goal at least 0.80)"
