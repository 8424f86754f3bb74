# Sourced by the load benchmarks: a throwaway PostgreSQL cluster with the
# application schema and the demonstration settings in database "lumo", the
# build installed into a temporary folder with a "TAVA.INI" for that
# database, and tavaserver started there on a free loopback port.
#
#   served_start BUILD_DIR [LOG_LEVEL]
#
# sets work (the temporary folder), state (the cluster's state file),
# server_pid, port and url (the service path), and exports PGPASSWORD;
# served_stop (run on exit) stops and removes it all. pg VAR reads a value
# of the cluster's state file, psql_run runs psql against the cluster.
served_top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
work=$(mktemp -d)
state="$work/pg.env"
server_pid=""
served_stop() {
  if [ -n "$server_pid" ]; then kill "$server_pid" 2>/dev/null || true; wait "$server_pid" 2>/dev/null || true; fi
  "$served_top/scripts/pg-stop.sh" "$state" >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap served_stop EXIT

pg() { sed -n "s/^$1=//p" "$state"; }
psql_run() { "$(pg TAVA_PG_BINDIR)/psql" -X -q -v ON_ERROR_STOP=1 -h 127.0.0.1 -p "$(pg TAVA_PG_PORT)" -U "$(pg TAVA_PG_USER)" "$@"; }

served_start() {
  local build=$1 level=${2:-0}
  TAVA_SCHEMA="$served_top/database/schema/application.sql" "$served_top/scripts/pg-start.sh" "$state" >/dev/null
  export PGPASSWORD; PGPASSWORD=$(pg TAVA_PG_PASSWORD)
  psql_run -d "$(pg TAVA_PG_TEMPLATE)" -c "create database lumo template $(pg TAVA_PG_TEMPLATE)" >/dev/null
  psql_run -d lumo -f "$served_top/database/schema/demo-settings.sql" >/dev/null

  cmake --install "$build" --prefix "$work/srv" >/dev/null
  mkdir -p "$work/srv/log"
  # The settings are written by the tool of this checkout's build, also when
  # an older build is measured.
  local ini_tool=$served_top/build/tests/support/tava-ini
  [ -x "$ini_tool" ] || ini_tool=$build/tests/support/tava-ini
  "$ini_tool" "$work/srv" --server ListenAddress=127.0.0.1 --server Port=0 \
    --log Level="$level" --log Bestand="$work/srv/log/tava.log" \
    --service Lm_RoreZUR_VSK --description Benchmark --dll Lm_RoreZUR_VSK.so --cluster "$state" --database lumo
  (cd "$work/srv" && exec ./tavaserver > "$work/server.out" 2>&1) &
  server_pid=$!
  for _ in $(seq 100); do grep -q "listening on" "$work/server.out" && break; sleep 0.05; done
  port=$(sed -n 's/.*listening on http:\/\/[^:]*:\([0-9]*\)\/.*/\1/p' "$work/server.out")
  url="http://127.0.0.1:$port/Lm_RoreZUR_VSK/soap/IVerwerkSynchroneKennisgevingService"
}
