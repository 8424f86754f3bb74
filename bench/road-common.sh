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

# psql as the cluster's superuser, over its socket.
road_as_super() {
  local run=(); [ "$(id -u)" -eq 0 ] && run=(runuser -u postgres --)
  "${run[@]}" "$(pg TAVA_PG_BINDIR)/psql" -X -q -v ON_ERROR_STOP=1 -h "$(pg TAVA_PG_SOCKET_DIR)" -p "$(pg TAVA_PG_PORT)" -U postgres -d postgres "$@"
}

# The baseline of a road: runs the command (which posts one request) with
# every statement of the database logged, writes the statements to
# $work/statements.sql with their parameters in place, and replays them with
# plain libpq on a fresh connection per round (connect excluded); sets
# replay_ms (median of 100 rounds), statements and failed.
road_replay() {
  local log offset
  log="$(pg TAVA_PG_DIR)/server.log"
  road_as_super -c "alter database lumo set log_statement = 'all'"
  offset=$(stat -c %s "$log")
  "$@" >/dev/null
  sleep 0.3
  road_as_super -c "alter database lumo reset log_statement"
  tail -c +"$((offset + 1))" "$log" > "$work/statements.log"
  python3 - "$work/statements.log" "$work/statements.sql" <<'PY'
import re, sys
lines = open(sys.argv[1], encoding="utf-8", errors="replace").read().splitlines()
out = []
for i, line in enumerate(lines):
    m = re.search(r"LOG:  (?:statement|execute [^:]*): (.*)$", line)
    if not m:
        continue
    sql = m.group(1)
    if i + 1 < len(lines):
        d = re.search(r"DETAIL:  parameters: (.*)$", lines[i + 1])
        if d:
            params = dict(re.findall(r"\$(\d+) = ((?:'(?:[^']|'')*')|NULL)", d.group(1)))
            for n in sorted(params, key=int, reverse=True):
                sql = sql.replace("$" + n, params[n])
    out.append(sql)
open(sys.argv[2], "w", encoding="utf-8").write("\n".join(out) + "\n")
PY
  read -r replay_ms statements failed < <("$build/bench/ReplayStatements" 127.0.0.1 "$(pg TAVA_PG_PORT)" lumo \
    "$(pg TAVA_PG_USER)" "$PGPASSWORD" "$work/statements.sql" 100)
}
