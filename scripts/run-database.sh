#!/usr/bin/env bash
# The database of the run command: a PostgreSQL cluster that lives in the run
# folder and keeps its data from one run to the next. The first start makes it
# (scripts/pg-start.sh, every commit durable) with the application schema and
# the demonstration settings in database "lumo"; every later start, after a
# stop or a crash of the machine, the server or the database, starts that same
# cluster with its data and its password and adds nothing. An acknowledged
# notification is on disk before its answer leaves. Only the user removes the
# cluster (the folder RUN_DIR/database).
#
#   scripts/run-database.sh RUN_DIR          starts it, making it at the first start
#   scripts/run-database.sh --stop RUN_DIR   stops it and keeps it
#
# RUN_DIR/pg-cluster.env names the running cluster (host, port, user,
# password: mode 0600), as scripts/pg-start.sh writes it; RUN_DIR/database
# holds the cluster, with a copy of that file (cluster.env) that is written
# last at the first start, so a first start that did not finish is made again.
# Run as root with a run folder that the postgres system user cannot reach
# (one under /root, say) or whose path is too long for the server's socket,
# RUN_DIR/database is a link to a folder under /var/lib/tava-run.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)

stop=0
if [ "${1:-}" = --stop ]; then
  stop=1
  shift
fi
run=${1:?usage: run-database.sh [--stop] RUN_DIR}
mkdir -p "$run"
run=$(cd "$run" && pwd)
db="$run/database"
state="$run/pg-cluster.env"
marker="$db/cluster.env"

server=()
[ "$(id -u)" -eq 0 ] && server=(runuser -u postgres --)
pg() { sed -n "s/^$1=//p" "$marker"; }
# The server's own paths are the cluster folder's real ones: the postgres
# user may not reach the run folder that links to it.
pg_ctl_as_server() {
  local real
  real=$(readlink -f "$db")
  (cd / && "${server[@]}" "$(pg TAVA_PG_BINDIR)/pg_ctl" -D "$real/data" "$@")
}
# A server killed a moment ago may linger as a zombie, which pg_ctl counts as
# running.
running() {
  [ -f "$db/data/postmaster.pid" ] || return 1
  local state
  state=$(ps -o stat= -p "$(head -n 1 "$db/data/postmaster.pid")" 2>/dev/null || true)
  [ -n "$state" ] && [ "${state#Z}" = "$state" ] && pg_ctl_as_server status >/dev/null 2>&1
}

if [ "$stop" -eq 1 ]; then
  [ -f "$marker" ] || { echo "run-database: no database in $run"; exit 0; }
  if running; then
    pg_ctl_as_server stop -m fast -w -t 60 >/dev/null 2>&1 || pg_ctl_as_server stop -m immediate >/dev/null 2>&1 || true
  fi
  echo "run-database: stopped; the data stays in $db"
  exit 0
fi

# A first start that did not finish (no copy of the state yet) left no data
# of the service: it is made again.
if [ -e "$db" ] || [ -L "$db" ]; then
  if [ ! -f "$marker" ]; then
    echo "run-database: the first start in $run did not finish; making the database again"
    if [ -f "$db/data/postmaster.pid" ]; then
      for pg_ctl in $(ls -d /usr/lib/postgresql/*/bin/pg_ctl 2>/dev/null | sort -Vr); do
        (cd / && "${server[@]}" "$pg_ctl" -D "$(readlink -f "$db")/data" stop -m immediate >/dev/null 2>&1) && break
      done
    fi
    if [ -L "$db" ]; then rm -rf "$(readlink -f "$db")"; fi
    rm -rf "$db"
    rm -f "$state"
  fi
fi

if [ ! -f "$marker" ]; then
  base=$db
  # The socket lives in the cluster's folder: its path has room for about
  # 100 characters, and the postgres user must reach the folder.
  if [ "${#db}" -gt 80 ] || { [ "$(id -u)" -eq 0 ] && ! runuser -u postgres -- test -x "$run"; }; then
    [ "$(id -u)" -eq 0 ] || { echo "run-database: the path of $db is too long for the database's socket; set TAVA_RUN_DIR to a shorter folder" >&2; exit 1; }
    mkdir -p /var/lib/tava-run
    chmod 0755 /var/lib/tava-run
    base=/var/lib/tava-run/$(printf '%s' "$run" | sha256sum | cut -c1-16)
    rm -rf "$base"
    ln -sfn "$base" "$db"
  fi
  # A state file of an earlier throwaway cluster is stopped and removed by
  # pg-start.sh.
  TAVA_PG_BASE=$base TAVA_PG_DURABLE=1 TAVA_SCHEMA="$top/database/schema/application.sql" \
    "$top/scripts/pg-start.sh" "$state" >/dev/null
  spg() { sed -n "s/^$1=//p" "$state"; }
  psql_run() {
    PGPASSWORD=$(spg TAVA_PG_PASSWORD) "$(spg TAVA_PG_BINDIR)/psql" -X -q -v ON_ERROR_STOP=1 -h "$(spg TAVA_PG_HOST)" \
      -p "$(spg TAVA_PG_PORT)" -U "$(spg TAVA_PG_USER)" "$@"
  }
  psql_run -d "$(spg TAVA_PG_TEMPLATE)" -c "create database lumo template $(spg TAVA_PG_TEMPLATE)" >/dev/null
  psql_run -d lumo -f "$top/database/schema/demo-settings.sql" >/dev/null
  (umask 077 && cp "$state" "$marker.tmp" && mv "$marker.tmp" "$marker")
  echo "run-database: made the database in $db, listening on 127.0.0.1:$(pg TAVA_PG_PORT)"
  exit 0
fi

# A later start: the same cluster on the same port, which "TAVA.INI" names.
(umask 077 && cp "$marker" "$state.tmp" && mv "$state.tmp" "$state")
port=$(pg TAVA_PG_PORT)
if running; then
  echo "run-database: the database in $db runs already, on 127.0.0.1:$port"
  exit 0
fi
# After a crash the server replays its log before it takes connections; the
# processes of the crashed server may need a moment to go first.
started=0
for attempt in 1 2 3 4 5; do
  if pg_ctl_as_server -l "$(readlink -f "$db")/server.log" -w -t 300 -o "$(cat "$db/start-options")" start >/dev/null 2>&1; then
    started=1
    break
  fi
  sleep 2
done
if [ "$started" -eq 0 ]; then
  echo "run-database: the database in $db did not start; the end of $db/server.log:" >&2
  tail -n 15 "$db/server.log" >&2 || true
  if (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then
    echo "run-database: another program listens on port $port, the database's port; stop it and start again" >&2
  fi
  exit 1
fi
echo "run-database: started the database in $db, on 127.0.0.1:$port"
