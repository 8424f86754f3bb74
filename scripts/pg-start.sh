#!/usr/bin/env bash
# Starts a throwaway PostgreSQL cluster for the tests and loads the
# application schema into a template database.
#
#   scripts/pg-start.sh STATE_FILE     environment: TAVA_SCHEMA (the schema
#                                      file), TAVA_PG_DURABLE (1: durable),
#                                      TAVA_PG_BASE (the cluster's folder)
#
# The cluster lives in a new temporary folder (or in TAVA_PG_BASE, which must
# not exist yet: what is there is left as it is), listens on 127.0.0.1 at a
# free port outside the range of outgoing connections (scripts/pg-port.sh)
# and on a Unix socket inside that folder, which only the account that runs
# the server (and root) may use. STATE_FILE receives lines KEY=VALUE that
# tell the tests how to reach it (and scripts/pg-stop.sh how to remove it);
# the folder's file start-options holds the server options it was started
# with but its port (TAVA_PG_PORT of STATE_FILE) and those of its socket, so
# that it can be started again as it was wherever the folder has moved to
# (with the socket's options of scripts/pg-socket.sh for the folder's path
# then).
# Run as root, the server runs as the postgres system user, since the server
# refuses to run as root.
#
# A test cluster trades durability for speed: commits are not flushed to disk
# (fsync, synchronous_commit and full_page_writes off), so a crash of the
# machine or an immediate stop may lose the last ones. With TAVA_PG_DURABLE=1
# every commit is on disk before it is reported (the run command's database,
# whose answered notifications must survive a crash).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
top=$(cd "$here/.." && pwd)
state=${1:?usage: pg-start.sh STATE_FILE}
schema=${TAVA_SCHEMA:-$top/database/schema/application.sql}
case "${TAVA_PG_DURABLE:-0}" in
  1) durability="-c fsync=on -c synchronous_commit=on -c full_page_writes=on" ;;
  0) durability="-c fsync=off -c synchronous_commit=off -c full_page_writes=off" ;;
  *) echo "pg-start: TAVA_PG_DURABLE is 1 or 0, not '$TAVA_PG_DURABLE'" >&2; exit 2 ;;
esac

bindir=""
for dir in /usr/lib/postgresql/15/bin $(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -Vr); do
  if [ -x "$dir/initdb" ] && [ -x "$dir/pg_ctl" ]; then bindir=$dir; break; fi
done
[ -n "$bindir" ] || { echo "pg-start: no PostgreSQL server found (run scripts/setup.sh)" >&2; exit 1; }
psql=$bindir/psql
[ -x "$psql" ] || psql=$(command -v psql)

# Leftovers of an earlier run that was never stopped.
if [ -f "$state" ]; then "$here/pg-stop.sh" "$state" || true; fi

if [ -n "${TAVA_PG_BASE:-}" ]; then
  base=$TAVA_PG_BASE
  # Made here or refused: mkdir fails on anything that is there already,
  # which is left as it is.
  mkdir -p "$(dirname "$base")"
  if ! error=$(mkdir "$base" 2>&1); then
    if [ -e "$base" ] || [ -L "$base" ]; then error="$base exists already"; fi
    echo "pg-start: $error" >&2
    exit 1
  fi
else
  base=$(mktemp -d "${TMPDIR:-/tmp}/tava-pg.XXXXXX")
fi
chmod 0711 "$base"
run=()
if [ "$(id -u)" -eq 0 ]; then
  chown postgres: "$base"
  run=(runuser -u postgres --)
fi
as_server() { (cd "$base" && "${run[@]}" "$@"); }
. "$here/pg-socket.sh"
. "$here/pg-port.sh"

fail() {
  echo "pg-start: $*" >&2
  [ -f "$base/server.log" ] && tail -n 20 "$base/server.log" >&2
  as_server "$bindir/pg_ctl" -D "$base/data" stop -m immediate >/dev/null 2>&1 || true
  rm -rf "$base"
  exit 1
}

as_server "$bindir/initdb" -D "$base/data" -U postgres -E UTF8 --locale=C \
  --auth-local=trust --auth-host=scram-sha-256 >"$base/initdb.log" 2>&1 \
  || { cat "$base/initdb.log" >&2; fail "initdb failed"; }

# A free port: try a few random ones, since another process may take a port
# between the test and the start.
port=""
for attempt in 1 2 3 4 5 6 7 8; do
  candidate=$(random_port)
  if (exec 3<>"/dev/tcp/127.0.0.1/$candidate") 2>/dev/null; then continue; fi
  options="-c listen_addresses=127.0.0.1 $durability -c max_connections=200"
  if as_server "$bindir/pg_ctl" -D "$base/data" -l "$base/server.log" -w -t 30 \
    -o "-p $candidate $options $(socket_options "$base")" start >/dev/null 2>&1; then
    port=$candidate
    break
  fi
done
[ -n "$port" ] || fail "the server did not start"
echo "$options" >"$base/start-options"

user=tava
password="tava-$RANDOM$RANDOM"
template=application_template
sql() { "${run[@]}" "$psql" -X -q -v ON_ERROR_STOP=1 -h "$base" -p "$port" -U postgres "$@"; }

sql -d postgres -c "create role $user login createdb password '$password'" >/dev/null \
  || fail "cannot create the test role"
sql -d postgres -c "create database $template owner $user template template0 encoding 'UTF8' lc_collate 'C' lc_ctype 'C'" >/dev/null \
  || fail "cannot create the template database"
PGPASSWORD=$password "$psql" -X -q -v ON_ERROR_STOP=1 -h 127.0.0.1 -p "$port" -U "$user" -d "$template" \
  -f "$schema" >"$base/schema.log" 2>&1 || { cat "$base/schema.log" >&2; fail "the schema did not load"; }

umask 077  # the state file holds the test role's password
tmp_state="$state.tmp"
{
  echo "TAVA_PG_DIR=$base"
  echo "TAVA_PG_BINDIR=$bindir"
  echo "TAVA_PG_SOCKET_DIR=$base"
  echo "TAVA_PG_HOST=127.0.0.1"
  echo "TAVA_PG_PORT=$port"
  echo "TAVA_PG_USER=$user"
  echo "TAVA_PG_PASSWORD=$password"
  echo "TAVA_PG_TEMPLATE=$template"
} >"$tmp_state"
mv "$tmp_state" "$state"
echo "pg-start: PostgreSQL running on 127.0.0.1:$port and in $base"
