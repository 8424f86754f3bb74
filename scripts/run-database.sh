#!/usr/bin/env bash
# The database of the run command: a PostgreSQL cluster that lives in the run
# folder and keeps its data from one run to the next. The first start makes it
# (scripts/pg-start.sh, every commit durable) with the application schema and
# the demonstration settings in database "lumo"; every later start, after a
# stop or a crash of the machine, the server or the database, starts that same
# cluster with its data and its password and adds nothing. A first start says
# on standard error, before it begins, that it makes the database (a caller
# that reads the lines of the outcome shows it at once); one cut short stops
# the server of what it made. An acknowledged notification is on disk before
# its answer leaves. Only the user removes the cluster: this command removes
# no folder that it did not make in the same start.
#
#   scripts/run-database.sh RUN_DIR          starts it, making it at the first start
#   scripts/run-database.sh --stop RUN_DIR   stops it and keeps it
#
# RUN_DIR/pg-cluster.env names the running cluster (host, port, user,
# password, and the folder of its socket: mode 0600), as scripts/pg-start.sh
# writes it; RUN_DIR/database holds the cluster, with a copy of that file
# without its paths (cluster.env) that is written last at the first start, so
# a first start that did not finish is made again. The paths (the cluster's
# folder, its socket's folder) are worked out at each start, so a run folder
# that was moved starts where it is now.
# Run as root with a run folder that the postgres system user cannot reach
# (one under /root, say) or whose path is too long for the server's socket,
# RUN_DIR/database is a link to a new folder of its own under
# /var/lib/tava-run; a copy of such a run folder shares it (README).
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
. "$top/scripts/pg-socket.sh"
. "$top/scripts/pg-port.sh"
# A value of the cluster's copy of its state, or of the state file given.
pg() { sed -n "s/^$1=//p" "${2:-$marker}"; }
# The folder that really holds the cluster: the server's own paths are its
# real ones, since the postgres user may not reach the run folder that links
# to it.
real=""
find_real() { real=$(readlink -f "$db"); }
pg_ctl_as_server() { (cd / && "${server[@]}" "$(pg TAVA_PG_BINDIR)/pg_ctl" -D "$real/data" "$@"); }
# A server killed a moment ago may linger as a zombie, which pg_ctl counts as
# running.
running() {
  [ -f "$db/data/postmaster.pid" ] || return 1
  local state
  state=$(ps -o stat= -p "$(head -n 1 "$db/data/postmaster.pid")" 2>/dev/null || true)
  [ -n "$state" ] && [ "${state#Z}" = "$state" ] && pg_ctl_as_server status >/dev/null 2>&1
}
# Where the data lives and what to remove to start afresh, for the start and
# stop lines.
data_lives() {
  if [ ! -L "$db" ]; then
    echo "the data lives in $db (remove it to start afresh)"
  else
    echo "the data lives in $real, which $db links to (remove both to start afresh)"
  fi
}
# The socket's path has room for about 100 characters, and the postgres user
# must reach its folder.
socket_fits() { [ "${#1}" -le 80 ]; }
server_reaches() { [ "$(id -u)" -ne 0 ] || runuser -u postgres -- test -x "$1"; }

if [ "$stop" -eq 1 ]; then
  [ -f "$marker" ] || { echo "run-database: no database in $run"; exit 0; }
  find_real
  if running; then
    pg_ctl_as_server stop -m fast -w -t 60 >/dev/null 2>&1 || pg_ctl_as_server stop -m immediate >/dev/null 2>&1 || true
  fi
  echo "run-database: stopped; $(data_lives)"
  exit 0
fi

# The server of a cluster that was never finished, whose state names no
# server programs: the newest that stops it.
stop_unfinished() {  # data folder
  [ -f "$1/postmaster.pid" ] || return 0
  for pg_ctl in $(ls -d /usr/lib/postgresql/*/bin/pg_ctl 2>/dev/null | sort -Vr); do
    (cd / && "${server[@]}" "$pg_ctl" -D "$1" stop -m immediate >/dev/null 2>&1) && break
  done
}

# A database folder without the copy of the state holds no finished
# database. A folder of the run folder's own is a first start that did not
# finish: it is set aside, its server stopped, and the database made again.
# A link may be the user's: what it points to is left as it is, and is named
# for removal only where it is a folder that a first start made under
# /var/lib/tava-run.
if { [ -e "$db" ] || [ -L "$db" ]; } && [ ! -f "$marker" ]; then
  if [ -L "$db" ]; then
    target=$(readlink -f "$db" || readlink "$db")
    case "$target" in
      /var/lib/tava-run/cluster.??????????)
        echo "run-database: $db links to $target, which a first start that did not finish made for it and which" \
          "holds no finished database; both are left as they are. Remove both to make a new database." >&2
        ;;
      *)
        echo "run-database: $db links to $target, which holds no finished database; the link and what it points to" \
          "are left as they are. Remove the link to make a new database." >&2
        ;;
    esac
    exit 1
  fi
  stop_unfinished "$db/data"
  aside="$run/database.unfinished-$(date +%Y%m%d-%H%M%S)"
  [ ! -e "$aside" ] || aside="$aside-$$"
  mv "$db" "$aside"
  rm -f "$state"
  echo "run-database: the first start in $run did not finish; what it made is kept in $aside (remove it when you wish);" \
    "making the database again"
fi

if [ ! -f "$marker" ]; then
  base=$db
  if ! socket_fits "$db" || ! server_reaches "$run"; then
    [ "$(id -u)" -eq 0 ] || { echo "run-database: the path of $db is too long for the database's socket; set TAVA_RUN_DIR to a shorter folder" >&2; exit 1; }
    # A folder of this start's own, which pg-start.sh makes (it refuses one
    # that exists): a run folder that was moved or copied keeps the folder
    # that it links to.
    mkdir -p /var/lib/tava-run
    chmod 0755 /var/lib/tava-run
    base=$(mktemp -u /var/lib/tava-run/cluster.XXXXXXXXXX)
    ln -s "$base" "$db"
  fi
  echo "run-database: making the database in $db (this takes up to about half a minute)" >&2
  # A state file of an earlier throwaway cluster is stopped and removed by
  # pg-start.sh; one of the run folder's earlier database, whose folder was
  # removed, just goes.
  if [ -f "$state" ]; then
    case "$(pg TAVA_PG_DIR "$state")" in */tava-pg.*) ;; *) rm -f "$state" ;; esac
  fi
  psql_run() {
    PGPASSWORD=$(pg TAVA_PG_PASSWORD "$state") "$(pg TAVA_PG_BINDIR "$state")/psql" -X -q -v ON_ERROR_STOP=1 \
      -h "$(pg TAVA_PG_HOST "$state")" -p "$(pg TAVA_PG_PORT "$state")" -U "$(pg TAVA_PG_USER "$state")" "$@"
  }
  make_database() {
    if ! TAVA_PG_BASE=$base TAVA_PG_DURABLE=1 TAVA_SCHEMA="$top/database/schema/application.sql" \
      "$top/scripts/pg-start.sh" "$state" >/dev/null; then
      # pg-start.sh removed the folder it made; the link goes too.
      [ "$base" = "$db" ] || rm -f "$db"
      return 1
    fi
    local template
    template=$(pg TAVA_PG_TEMPLATE "$state")
    psql_run -d "$template" -c "create database lumo template $template" >/dev/null &&
      psql_run -d lumo -f "$top/database/schema/demo-settings.sql" >/dev/null &&
      (umask 077 && grep -v '^TAVA_PG_\(DIR\|SOCKET_DIR\)=' "$state" >"$marker.tmp" && mv "$marker.tmp" "$marker") &&
      pg TAVA_PG_PORT
  }
  # A start cut short while it makes the database (Ctrl-C, or the run command
  # that stops the process group of this start) stops the server of what it
  # made, which it leaves for the next start. The making runs in a command
  # substitution (which gives the database's port), whose end by the stop's
  # signal prints no line.
  cut_short() {
    trap - INT TERM HUP
    [ -f "$marker" ] || stop_unfinished "$base/data"
    exit 1
  }
  trap cut_short INT TERM HUP
  port=$(make_database) || exit 1
  trap - INT TERM HUP
  find_real
  echo "run-database: made the database, listening on 127.0.0.1:$port; $(data_lives)"
  exit 0
fi

# A later start: the same cluster on the same port, which "TAVA.INI" names,
# wherever its folder is now. A port in the range of outgoing connections
# (chosen there by an earlier version of this command) is moved out of it
# once, before the cluster starts: another program's connection may hold it.
# The cluster's copy of its state names the new port, and the earlier one as
# TAVA_PG_MOVED_FROM, so that the run command can make "TAVA.INI" follow.
find_real
port=$(pg TAVA_PG_PORT)
if ! running && outgoing_port "$port"; then
  for attempt in 1 2 3 4 5 6 7 8; do
    candidate=$(random_port)
    outgoing_port "$candidate" && break
    (exec 3<>"/dev/tcp/127.0.0.1/$candidate") 2>/dev/null && continue
    (
      umask 077
      { grep -v '^TAVA_PG_\(PORT\|MOVED_FROM\)=' "$marker"; echo "TAVA_PG_PORT=$candidate"; echo "TAVA_PG_MOVED_FROM=$port"; } >"$marker.tmp"
      mv "$marker.tmp" "$marker"
    )
    echo "run-database: the database's port $port lies in the range from which the system hands out the ports of" \
      "outgoing connections ($(outgoing_range | tr ' ' -)), where another program's connection may hold it;" \
      "the database listens on port $candidate from now on"
    port=$candidate
    break
  done
fi
(
  umask 077
  {
    grep -v '^TAVA_PG_\(DIR\|SOCKET_DIR\)=' "$marker"
    echo "TAVA_PG_DIR=$real"
    echo "TAVA_PG_SOCKET_DIR=$real"
  } >"$state.tmp"
  mv "$state.tmp" "$state"
)
if running; then
  echo "run-database: the database runs already, on 127.0.0.1:$port; $(data_lives)"
  exit 0
fi
socket_fits "$real" || { echo "run-database: the path of $real is too long for the database's socket; move the run folder to a shorter path" >&2; exit 1; }
server_reaches "$real" || { echo "run-database: the postgres user cannot reach $real; move the run folder where it can" >&2; exit 1; }
# The port is the one of the cluster's state (start-options written by an
# earlier version name one too, which goes). The socket's options are this
# start's (they also close the socket of a cluster whose start-options were
# written before only its server's account could use it).
options="-p $port $(sed 's/^-p [0-9]* //' "$real/start-options") $(socket_options "$real")"
# After a crash the server replays its log before it takes connections; the
# processes of the crashed server may need a moment to go first.
started=0
for attempt in 1 2 3 4 5; do
  if pg_ctl_as_server -l "$real/server.log" -w -t 300 -o "$options" start >/dev/null 2>&1; then
    started=1
    break
  fi
  sleep 2
done
if [ "$started" -eq 0 ]; then
  echo "run-database: the database in $real did not start; the end of $real/server.log:" >&2
  tail -n 15 "$real/server.log" >&2 || true
  if (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then
    echo "run-database: another program listens on port $port, the database's port; stop it and start again" >&2
  fi
  exit 1
fi
echo "run-database: started the database, on 127.0.0.1:$port; $(data_lives)"
