#!/usr/bin/env bash
# Load benchmark of the whole road of a request: an internal message with an
# unknown action posted to the installed tavaserver, which sets up a worker
# (configuration, a new database connection, the version read and the version
# row), answers with a fault and closes the connection. wrk drives it with 8
# connections on loopback, against a throwaway PostgreSQL; the time one
# request spends opening its database connection is measured beside it with
# the data-module benchmark on the same cluster.
# Usage: bench/wrk-road.sh [BUILD_DIR] [SECONDS] [CONNECTIONS]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$top/build}
seconds=${2:-10}
connections=${3:-8}
threads=$(( $(nproc) < 4 ? $(nproc) : 4 ))

work=$(mktemp -d)
state="$work/pg.env"
server_pid=""
cleanup() {
  if [ -n "$server_pid" ]; then kill "$server_pid" 2>/dev/null || true; wait "$server_pid" 2>/dev/null || true; fi
  "$top/scripts/pg-stop.sh" "$state" >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT

TAVA_SCHEMA="$top/database/schema/application.sql" "$top/scripts/pg-start.sh" "$state" >/dev/null
pg() { sed -n "s/^$1=//p" "$state"; }
export PGPASSWORD; PGPASSWORD=$(pg TAVA_PG_PASSWORD)
psql_run() { "$(pg TAVA_PG_BINDIR)/psql" -X -q -v ON_ERROR_STOP=1 -h 127.0.0.1 -p "$(pg TAVA_PG_PORT)" -U "$(pg TAVA_PG_USER)" "$@"; }
psql_run -d "$(pg TAVA_PG_TEMPLATE)" -c "create database lumo template $(pg TAVA_PG_TEMPLATE)" >/dev/null
psql_run -d lumo -f "$top/database/schema/demo-settings.sql" >/dev/null

cmake --install "$build" --prefix "$work/srv" >/dev/null
"$build/tests/support/tava-ini" "$work/srv" --server ListenAddress=127.0.0.1 --server Port=0 --log Level=0 \
  --service Lm_RoreZUR_VSK --description Benchmark --dll Lm_RoreZUR_VSK.so --cluster "$state" --database lumo
(cd "$work/srv" && exec ./tavaserver > "$work/server.out" 2>&1) &
server_pid=$!
for _ in $(seq 100); do grep -q "listening on" "$work/server.out" && break; sleep 0.05; done
port=$(sed -n 's/.*listening on http:\/\/[^:]*:\([0-9]*\)\/.*/\1/p' "$work/server.out")
url="http://127.0.0.1:$port/Lm_RoreZUR_VSK/soap/IVerwerkSynchroneKennisgevingService"

cat > "$work/post.lua" <<'LUA'
wrk.method = "POST"
wrk.body = '<?xml version="1.0" encoding="ISO-8859-1"?><bericht><document><actie>X</actie></document></bericht>'
wrk.headers["Content-Type"] = "text/xml; charset=ISO-8859-1"
LUA
curl -sf -H 'Content-Type: text/xml' --data-binary @<(echo '<bericht><document><actie>X</actie></document></bericht>') "$url" \
  | grep -q "<stuf:berichtcode>Fo02</stuf:berichtcode>" || { echo "wrk-road: the service does not answer" >&2; exit 1; }
# One request at a time first: the time of one request alone (median of 15).
alone_ms=$(for _ in $(seq 15); do
  curl -s -o /dev/null -w '%{time_total}\n' -H 'Content-Type: text/xml' \
    --data-binary '<bericht><document><actie>X</actie></document></bericht>' "$url"
done | sort -g | awk '{a[NR] = $1 * 1000} END {printf "%.1f", a[int((NR + 1) / 2)]}')
out=$(wrk -t"$threads" -c"$connections" -d"${seconds}s" --latency -s "$work/post.lua" "$url")
rps=$(awk '/Requests\/sec/ {print $2}' <<<"$out")
latency=$(awk '/^ +Latency / {print $2; exit}' <<<"$out")

open_ms=$(TAVA_PG_STATE="$state" "$build/bench/Database_bench" --benchmark_filter=OpenDataModule \
            --benchmark_repetitions=3 --benchmark_report_aggregates_only=true 2>/dev/null \
          | awk '/_median/ {print $2; exit}')
echo "whole road of an unknown message, $connections connections, ${seconds}s, wrk threads $threads"
echo "  requests/s:                 $rps"
echo "  mean latency per request:   $latency"
echo "  one request alone:           ${alone_ms} ms"
echo "  opening the data module and its connection, alone: ${open_ms} ms"
awk -v a="$alone_ms" -v o="$open_ms" 'BEGIN {
  printf "  of one request alone, opening the connection takes ~%.0f%%; the rest (set-up, version read and row, answer) %.1f ms\n", 100 * o / a, a - o }'
