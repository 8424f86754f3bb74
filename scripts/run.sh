#!/usr/bin/env bash
# Builds the service and runs it on a local default: a PostgreSQL database
# with the application schema and demonstration settings that keeps every
# commit durable and keeps its data in the run folder from one run to the
# next (scripts/run-database.sh), a working folder with "TAVA.INI"
# (credentials enciphered), and tavaserver on 127.0.0.1:8080. Ctrl-C stops
# the server and the database that this start started (a database that ran
# already runs on); the data stays for the next start. The start and stop
# lines name a database only where one is kept: a start that made none (cut
# short while it made it, or refused a database folder that holds none) says
# so, and advises removing nothing that it did not make.
#
#   scripts/run.sh            environment: TAVA_RUN_DIR (working folder,
#                             default run/ in the checkout; a relative one
#                             is taken from the current folder), TAVA_PORT
#                             (default 8080), TAVA_BUILD_DIR (a build folder
#                             made already, used as it is: no set-up and no
#                             build)
#
# One run command at a time serves a run folder: it holds a lock on the run
# folder's run.lock, which names it and its tavaserver, and so does that
# tavaserver (the database does not). A second run command on the run folder
# says which process holds it and ends without touching anything in it.
#
# "TAVA.INI" is written when the database is made (the first start, or after
# its folder was removed) or when there is none; otherwise it stays as the
# user edited it. TAVA_PORT goes on tavaserver's command line. The run
# folder is tavaserver's working folder, and "TAVA.INI" names the log, the
# saved messages and the busy markers relative to it, so that a run folder
# that was moved or copied writes them into itself.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
run=${TAVA_RUN_DIR:-$top/run}
port=${TAVA_PORT:-8080}
mkdir -p "$run"
run=$(cd "$run" && pwd)
cd "$top"

# The lock is held on descriptor 9, which the database (started by
# run-database.sh) and what the set-up may start do not inherit.
lock="$run/run.lock"
exec 9>>"$lock"
if ! flock -n 9; then
  holder=$(sed -n 's/^RUN_PID=//p' "$lock")
  server=$(sed -n 's/^SERVER_PID=//p' "$lock")
  if [ -n "$holder" ] && ps -o args= -p "$holder" 2>/dev/null | grep -q 'run\.sh'; then
    echo "run: the run folder $run is in use by the run command (PID $holder${server:+, its tavaserver PID $server});" \
      "this start ends and leaves it as it is (stop that one first with Ctrl-C, or set TAVA_RUN_DIR to another run folder)" >&2
  elif [ -n "$server" ]; then
    echo "run: the run folder $run is in use by tavaserver (PID $server), which its run command${holder:+ (PID $holder)} left" \
      "running when it ended without stopping it; this start ends and leaves it as it is (stop it with kill $server, then" \
      "start again)" >&2
  else
    echo "run: the run folder $run is in use by another run command that is starting; this start ends and leaves it as it is" >&2
  fi
  exit 1
fi
echo "RUN_PID=$$" >"$lock"

build=${TAVA_BUILD_DIR:-}
if [ -z "$build" ]; then
  ./scripts/setup.sh 9>&-
  # build/ as the test command configures it (the same options, so that
  # neither makes the other build everything again): the service, its tools
  # and the benchmarks, without the test programs.
  build=$top/build
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAVA_WERROR=ON -DTAVA_TESTS=OFF >/dev/null
  cmake --build build -j "$(nproc)"
fi

ini="$run/TAVA.INI"
write_ini=0
[ -f "$ini" ] || write_ini=1
[ -f "$run/database/cluster.env" ] || write_ini=1
cmake --install "$build" --prefix "$run" >/dev/null
mkdir -p "$run/log" "$run/berichten" "$run/bezig"
chmod 0750 "$run/log" "$run/berichten" "$run/bezig"

state="$run/pg-cluster.env"

# The value of KEY in [Log] of "TAVA.INI" as the service reads it: section
# and key without regard to case, the first of a key written twice, blanks
# and matching quotes around it gone, "\" read as "/".
ini_log() {
  awk -v key="$1" -v q="'" '
    { sub(/\r$/, "") }
    /^[ \t]*\[/ { section = tolower($0); gsub(/[ \t]/, "", section); in_log = (section == "[log]"); next }
    in_log && index($0, "=") > 0 {
      i = index($0, "="); k = substr($0, 1, i - 1); gsub(/^[ \t]+|[ \t]+$/, "", k)
      if (tolower(k) != tolower(key)) next
      v = substr($0, i + 1); gsub(/^[ \t]+|[ \t]+$/, "", v)
      first = substr(v, 1, 1)
      if (length(v) >= 2 && (first == "\"" || first == q) && substr(v, length(v)) == first) v = substr(v, 2, length(v) - 2)
      gsub(/\\/, "/", v); print v; exit
    }' "$ini"
}
# Where a [Log] value points: a relative one lies in the run folder.
in_run() {
  case "$1" in
    "") echo "(not set)" ;;
    /*) echo "$1" ;;
    *) echo "$run/$1" ;;
  esac
}
# The earlier run command wrote the full paths of its own folders into
# "TAVA.INI" ([Log] Bestand X/log/tava.log, MapSaveBericht X/berichten,
# MapOloZaakBenBezig X/bezig), which a run folder that was moved or copied
# since still names. Where at least two of the three still name one such X,
# those that do become relative to the run folder; a path set to another
# place stays as set.
relocate_ini() {
  local bestand berichten bezig x="" candidate votes
  bestand=$(ini_log Bestand)
  berichten=$(ini_log MapSaveBericht)
  bezig=$(ini_log MapOloZaakBenBezig)
  for candidate in "${bestand%/log/tava.log}" "${berichten%/berichten}" "${bezig%/bezig}"; do
    case "$candidate" in /*) ;; *) continue ;; esac
    votes=0
    [ "$bestand" != "$candidate/log/tava.log" ] || votes=$((votes + 1))
    [ "$berichten" != "$candidate/berichten" ] || votes=$((votes + 1))
    [ "$bezig" != "$candidate/bezig" ] || votes=$((votes + 1))
    if [ "$votes" -ge 2 ]; then x=$candidate; break; fi
  done
  [ -n "$x" ] || return 0
  X=$x awk '
    BEGIN { x = ENVIRON["X"] }
    { line = $0; cr = sub(/\r$/, "", line) }
    /^[ \t]*\[/ { section = tolower(line); gsub(/[ \t]/, "", section); in_log = (section == "[log]") }
    in_log && line == "Bestand=" x "/log/tava.log" { line = "Bestand=log/tava.log" }
    in_log && line == "MapSaveBericht=" x "/berichten" { line = "MapSaveBericht=berichten" }
    in_log && line == "MapOloZaakBenBezig=" x "/bezig" { line = "MapOloZaakBenBezig=bezig" }
    { printf "%s%s\n", line, (cr ? "\r" : "") }' "$ini" >"$ini.relocated"
  # The file keeps its mode and owner.
  cat "$ini.relocated" >"$ini"
  rm -f "$ini.relocated"
  echo "run: TAVA.INI named the folders of $x for the log, the saved messages and the busy markers; it now names those of this run folder"
}

# The database's port was moved out of the range of outgoing connections
# (run-database.sh; the cluster's state names the earlier port): a "TAVA.INI"
# that names the earlier port for a web service names the new one.
follow_port() {
  local before now
  before=$(sed -n 's/^TAVA_PG_MOVED_FROM=//p' "$run/database/cluster.env")
  now=$(sed -n 's/^TAVA_PG_PORT=//p' "$run/database/cluster.env")
  [ -n "$before" ] && [ -n "$now" ] || return 0
  BEFORE=$before NOW=$now awk '
    BEGIN { before = ENVIRON["BEFORE"]; now = ENVIRON["NOW"]; changed = 0 }
    { line = $0; cr = sub(/\r$/, "", line) }
    /^[ \t]*\[/ { section = tolower(line); gsub(/[ \t]/, "", section); service = (section != "[tavaserver]" && section != "[log]") }
    service && index(line, "=") > 0 {
      i = index(line, "="); k = substr(line, 1, i - 1); v = substr(line, i + 1)
      gsub(/^[ \t]+|[ \t]+$/, "", k); gsub(/^[ \t]+|[ \t]+$/, "", v)
      if (tolower(k) == "port" && v == before) { line = "Port=" now; changed = 1 }
    }
    { printf "%s%s\n", line, (cr ? "\r" : "") }
    END { exit changed ? 0 : 3 }' "$ini" >"$ini.port" || { rm -f "$ini.port"; return 0; }
  cat "$ini.port" >"$ini"
  rm -f "$ini.port"
  echo "run: TAVA.INI named the database's earlier port $before; it now names $now"
}

# What holds the data: the run folder, and the folder its database links to
# (run-database.sh).
data_folders() {
  if [ -L "$run/database" ]; then echo "$run and $(readlink -f "$run/database")"; else echo "$run"; fi
}
server_pid=""
# started: this start started the database (or tried to), and stops it;
# found: it ran already, and runs on.
database=""
# The database's start while it runs, and the file that takes its lines. It
# runs in a session of its own, whose process group a stop ends whole (a
# command started with "&" leads no group, so setsid does not fork and its
# process ID is the group's); Ctrl-C in the terminal reaches only this
# command, which ends it so.
start_pid=""
start_out=""
# first: the run folder held no database and no link, so this start makes
# one; cut_short: this start was stopped before the database's start ended.
first=0
cut_short=0
stop_all() {
  trap - EXIT INT TERM
  if [ -n "$start_pid" ]; then
    kill -TERM -- "-$start_pid" 2>/dev/null || true
    wait "$start_pid" 2>/dev/null || true
    start_pid=""
    cut_short=1
  fi
  if [ -n "$start_out" ]; then
    cat "$start_out"
    rm -f "$start_out"
  fi
  if [ -n "$server_pid" ] && kill -0 "$server_pid" 2>/dev/null; then
    kill -TERM "$server_pid" 2>/dev/null || true
    wait "$server_pid" 2>/dev/null || true
  fi
  # A database is named only where one is kept: its first start finished.
  if [ -z "$database" ]; then
    echo "run: stopped; nothing was started"
  elif [ -f "$run/database/cluster.env" ] && [ "$database" = found ]; then
    echo "run: stopped tavaserver; the database ran before this start and runs on (scripts/run-database.sh --stop" \
      "$run stops it); its data is in $(readlink -f "$run/database"), the rest in $run"
  elif [ -f "$run/database/cluster.env" ]; then
    "$top/scripts/run-database.sh" --stop "$run" >/dev/null 2>&1 9>&- || true
    echo "run: stopped; the database stays in $(readlink -f "$run/database"), the rest in $run (to start afresh, remove $(data_folders))"
  elif [ "$first" -eq 0 ]; then
    echo "run: stopped; $run/database holds no database, so none was started, and it is left as it is"
  elif [ "$cut_short" -eq 0 ]; then
    echo "run: stopped; the database was not made, so none is kept"
  elif [ -L "$run/database" ]; then
    echo "run: stopped before the database was made, so none is kept; what this start made of it is in" \
      "$(readlink -f "$run/database"), which $run/database links to (remove both, and the next start makes the database)"
  elif [ -e "$run/database" ]; then
    echo "run: stopped before the database was made, so none is kept; the next start sets aside what this start" \
      "made of it and makes the database"
  else
    echo "run: stopped before the database was made, so none is kept; the next start makes it"
  fi
}
trap stop_all EXIT
trap 'stop_all; exit 130' INT
trap 'stop_all; exit 143' TERM

database=started
[ -f "$run/database/cluster.env" ] || [ -L "$run/database" ] || first=1
start_out=$(mktemp)
setsid "$top/scripts/run-database.sh" "$run" >"$start_out" 9>&- &
start_pid=$!
status=0
wait "$start_pid" || status=$?
start_pid=""
started=$(cat "$start_out")
rm -f "$start_out"
start_out=""
[ -z "$started" ] || echo "$started"
[ "$status" -eq 0 ] || exit 1
case "$started" in *"the database runs already"*) database=found ;; esac

if [ "$write_ini" -eq 1 ]; then
  # A settings file of an earlier database names another password: it is
  # kept beside the new one.
  if [ -f "$ini" ] && ! cmp -s "$ini" "$run/TAVA.INI.example"; then
    cp -p "$ini" "$run/TAVA.INI.previous"
    echo "run: wrote a new TAVA.INI for the new database; the earlier one is TAVA.INI.previous"
  fi
  # Only the settings file is private (it holds the database password); the
  # server's own files keep their modes.
  (
    umask 077
    "$build/tests/support/tava-ini" "$run" --comment "Written by scripts/run.sh for a local demonstration." \
      --server ListenAddress=127.0.0.1 --server "Port=$port" --server WebServicesMap=WebServices \
      --log Level=7 --log Bestand=log/tava.log --log MapSaveBericht=berichten --log MapOloZaakBenBezig=bezig \
      --service Lm_RoreZUR_VSK --description "Zaakkoppeling StUF-ZKN (demonstratie)" --dll Lm_RoreZUR_VSK.so \
      --cluster "$state" --database lumo
  )
else
  (umask 077 && relocate_ini && follow_port)
fi

# tavaserver holds the lock too: when the run command is killed without
# stopping it, the run folder stays in use while it serves.
(cd "$run" && exec ./tavaserver --port "$port") &
server_pid=$!
echo "SERVER_PID=$server_pid" >>"$lock"
sleep 1
kill -0 "$server_pid" 2>/dev/null || { echo "run: tavaserver did not start" >&2; exit 1; }
cat <<MSG

The service runs:  http://127.0.0.1:$port/Lm_RoreZUR_VSK/soap/IVerwerkSynchroneKennisgevingService
Log file:          $(in_run "$(ini_log Bestand)")
Saved messages:    $(in_run "$(ini_log MapSaveBericht)")
Database:          $(readlink -f "$run/database") (kept when it stops; remove $(data_folders) to start afresh)
$([ "$database" = found ] && echo "Press Ctrl-C to stop the server (the database ran before this start and runs on)." ||
  echo "Press Ctrl-C to stop the server and the database.")
MSG
wait "$server_pid"
