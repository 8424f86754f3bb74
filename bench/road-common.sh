# The set-up the road benchmarks share (sourced by wrk-road.sh and
# wrk-inbound.sh): their arguments, a work folder removed on exit, a
# throwaway PostgreSQL with the database "lumo" and the demonstration
# settings, the installed tavaserver coupled to it, and the time of opening
# the data module's connection on the same cluster.
# Arguments of the script: [BUILD_DIR] [SECONDS] [CONNECTIONS]
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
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

# Installs the build, writes TAVA.INI (extra tava-ini arguments may follow)
# and starts the server; sets url to the service.
road_start_server() {
  cmake --install "$build" --prefix "$work/srv" >/dev/null
  "$build/tests/support/tava-ini" "$work/srv" --server ListenAddress=127.0.0.1 --server Port=0 --log Level=0 \
    --service Lm_RoreZUR_VSK --description Benchmark --dll Lm_RoreZUR_VSK.so --cluster "$state" --database lumo "$@"
  (cd "$work/srv" && exec ./tavaserver > "$work/server.out" 2>&1) &
  server_pid=$!
  for _ in $(seq 100); do grep -q "listening on" "$work/server.out" && break; sleep 0.05; done
  local port
  port=$(sed -n 's/.*listening on http:\/\/[^:]*:\([0-9]*\)\/.*/\1/p' "$work/server.out")
  url="http://127.0.0.1:$port/Lm_RoreZUR_VSK/soap/IVerwerkSynchroneKennisgevingService"
}

# The median time of opening the data module with its connection, in ms.
road_open_ms() {
  TAVA_PG_STATE="$state" "$build/bench/Database_bench" --benchmark_filter=OpenDataModule \
    --benchmark_repetitions="${1:-3}" --benchmark_report_aggregates_only=true 2>/dev/null \
    | awk '/_median/ {print $2; exit}'
}
