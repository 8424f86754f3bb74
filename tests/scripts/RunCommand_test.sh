#!/usr/bin/env bash
# The run command (scripts/run.sh) on the build of this test run, given as
# TAVA_BUILD_DIR, on a free port. It answers the sample omgevingsvergunning
# with Bv02, stores it once and saves the messages with mode 0640, while
# "TAVA.INI" has mode 0600; "TAVA.INI" edited while it is stopped stays as it
# was edited when it starts again, still 0600, and the permit is still known.
# A copy of the stopped run folder, served, and the run folder moved to a
# path with a blank, served, each write their log lines and message files
# into their own folders and none into the other's, also where "TAVA.INI"
# names the folders by the full paths that an earlier run command wrote; a
# folder that the user set to another place stays as set, also beside two
# that name an earlier run folder. A second run command on the run folder
# while it serves, on the same port or another, says that the run folder is
# in use and ends, and the first serves on with its database. A database
# whose port an earlier start chose in the range that the system hands out
# to outgoing connections, and that a connection holds now, starts on its
# data on a port outside that range; one that runs on a port in that range
# when the run command starts keeps it. A database that ran before the run
# command started runs on after its Ctrl-C and after SIGTERM; one that the
# run command started runs on after a kill -9 of it and its tavaserver, and
# holds no lock on the run folder. A run folder whose database links to a
# folder of the user's that holds none, and a start stopped while it makes
# the database (its folder removed), name no database in their stop lines
# and advise removing nothing of the user's; the start says that it makes
# the database before it does, says nothing about the removed database's
# state, and stops the server of what it made.
set -euo pipefail
source "$(dirname "$0")/run-folders.sh"
: "${TAVA_BUILD_DIR:?usage: TAVA_BUILD_DIR=BUILD RunCommand_test.sh}"
run="$work/run"
copy="$work/run.copy"
moved="$work/moved dir/run"
run_folder "$run"
run_folder "$copy"
run_folder "$moved"

run_pid=""
# Starts the run command in the run folder DIR; its output goes to
# $work/run-WHEN.out. Sets port once the server listens and the start's
# lines are out. Started with "&", a command ignores SIGINT; the run command
# takes it as it does from its terminal.
start_run() {  # when dir [port]
  local out="$work/run-$1.out"
  TAVA_RUN_DIR=$2 TAVA_PORT=${3:-0} env --default-signal=INT "$top/scripts/run.sh" >"$out" 2>&1 &
  run_pid=$!
  port=""
  for _ in $(seq 1200); do
    port=$(sed -n 's/.*listening on http:\/\/[^:]*:\([0-9]*\)\/.*/\1/p' "$out")
    { [ -z "$port" ] || ! grep -q '^Press Ctrl-C' "$out"; } && kill -0 "$run_pid" 2>/dev/null || break
    sleep 0.1
  done
  [ -n "$port" ] || { cat "$out" >&2; echo "FAILED: the run command did not start ($1)" >&2; exit 1; }
}
# Stops the run command with SIGTERM, or with SIGINT as Ctrl-C in its
# terminal does: the server and the database that it started stop.
stop_run() {  # [signal]
  [ -n "$run_pid" ] || return 0
  kill -"${1:-TERM}" "$run_pid" 2>/dev/null || true
  wait "$run_pid" 2>/dev/null || true
  run_pid=""
}
holder=""
trap 'stop_run; [ -z "$holder" ] || kill "$holder" 2>/dev/null; cleanup_run_folders' EXIT
# Posts the sample omgevingsvergunning, or the case in FILE.
answer() {  # [file]
  curl -s --max-time 60 -H 'Content-Type: text/xml; charset=UTF-8' \
    --data-binary @"${1:-$top/samples/zakLk02-omgevingsvergunning.xml}" \
    "http://127.0.0.1:$port/Lm_RoreZUR_VSK/soap/IVerwerkSynchroneKennisgevingService" | grep -o 'Bv02\|Fo02' | head -n 1
}
modes() { find "$@" -type f -printf '%m\n' | sort -u | tr '\n' ' '; }
permits() { sql "$1" "select count(*) from tbomgvergunning"; }
# A new omgevingsvergunning, numbered N, in $work/case-N.xml.
new_case() {  # n
  sed "s/000000000042</0000000000$1</; s/Z-2024-0042</Z-2024-00$1</; s/1234567</12345$1</" \
    "$top/samples/zakLk02-omgevingsvergunning.xml" \
    >"$work/case-$1.xml"
  echo "$work/case-$1.xml"
}
# What a run folder holds of a request: its log lines and its message files.
holds() { echo "$(cat "$1/log/tava.log" 2>/dev/null | wc -l) lines, $(find "$1/berichten" -type f 2>/dev/null | wc -l) messages"; }
# Serves run folder DIR (started as WHEN), posts the permit once, and checks
# that DIR's log and messages grew and that the run folder OTHER's did not.
serves_into_itself() {  # when dir other
  local before other_before
  touch "$work/before-$1"
  before=$(holds "$2")
  other_before=$(holds "$3")
  start_run "$1" "$2"
  expect "the answer of the $1 run folder" "$(answer)" Bv02
  expect "permits stored in the $1 run folder" "$(permits "$2")" 1
  stop_run
  expect "the $1 run folder's log and messages grew" "$([ "$(holds "$2")" != "$before" ] && echo grew || echo "stayed at $before")" grew
  expect "the messages of the $1 run folder in its own folder" "$(find "$2/berichten" -type f -newer "$work/before-$1" | wc -l)" 2
  expect "the log and messages of the other run folder while the $1 one served" "$(holds "$3")" "$other_before"
  expect "the log file that the $1 run folder's start names" \
    "$(sed -n 's/^Log file: *//p' "$work/run-$1.out")" "$2/log/tava.log"
}

start_run first "$run"
expect "the first answer" "$(answer)" Bv02
expect "permits stored" "$(permits "$run")" 1
expect "modes of the saved messages" "$(modes "$run/berichten")" "640 "
expect "mode of TAVA.INI" "$(modes "$run/TAVA.INI")" "600 "
stop_run

echo "; edited by hand" >>"$run/TAVA.INI"
edited=$(cat "$run/TAVA.INI")
start_run again "$run"
expect "TAVA.INI after a restart" "$([ "$(cat "$run/TAVA.INI")" = "$edited" ] && echo "as edited" || echo rewritten)" "as edited"
expect "mode of TAVA.INI after a restart" "$(modes "$run/TAVA.INI")" "600 "
expect "the answer to the same permit" "$(answer)" Bv02
expect "permits stored after the same permit again" "$(permits "$run")" 1
expect "modes of the saved messages after a restart" "$(modes "$run/berichten")" "640 "
stop_run

# A copy of the stopped run folder, served while the original is stopped.
cp -a "$run" "$copy"
serves_into_itself copy "$copy" "$run"

# The run folder moved, its "TAVA.INI" naming the folders by their full
# paths as an earlier run command wrote them.
sed -i "s|^Bestand=.*|Bestand=$run/log/tava.log|; s|^MapSaveBericht=.*|MapSaveBericht=$run/berichten|; s|^MapOloZaakBenBezig=.*|MapOloZaakBenBezig=$run/bezig|" \
  "$run/TAVA.INI"
mkdir -p "$(dirname "$moved")"
mv "$run" "$moved"
serves_into_itself moved "$moved" "$copy"
expect "the log folder that the moved run folder's TAVA.INI names" "$(grep '^Bestand=' "$moved/TAVA.INI")" "Bestand=log/tava.log"
expect "the old run folder after the moved one served" "$(test -e "$run" && echo made || echo absent)" absent

# A folder of the user's own for the saved messages stays as set.
own="$work/own messages"
mkdir -m 0750 "$own"
sed -i "s|^MapSaveBericht=.*|MapSaveBericht=$own|" "$moved/TAVA.INI"
start_run own "$moved"
expect "the answer with the user's own message folder" "$(answer)" Bv02
stop_run
expect "the message folder in TAVA.INI after a start" "$(grep '^MapSaveBericht=' "$moved/TAVA.INI")" "MapSaveBericht=$own"
expect "the messages in the user's own folder" "$(find "$own" -type f | wc -l)" 2
expect "the saved-messages line of the start" "$(sed -n 's/^Saved messages: *//p' "$work/run-own.out")" "$own"

# Two of the three folders named by the full paths of an earlier run folder,
# the third by the user's own folder: the two become relative, the third
# stays as set.
sed -i "s|^Bestand=.*|Bestand=$run/log/tava.log|; s|^MapOloZaakBenBezig=.*|MapOloZaakBenBezig=$run/bezig|" "$moved/TAVA.INI"
start_run two "$moved"
expect "the answer with two folders of an earlier run folder" "$(answer)" Bv02
stop_run
expect "the log file in TAVA.INI after two were relocated" "$(grep '^Bestand=' "$moved/TAVA.INI")" "Bestand=log/tava.log"
expect "the busy markers in TAVA.INI after two were relocated" \
  "$(grep '^MapOloZaakBenBezig=' "$moved/TAVA.INI")" "MapOloZaakBenBezig=bezig"
expect "the user's message folder in TAVA.INI beside them" "$(grep '^MapSaveBericht=' "$moved/TAVA.INI")" "MapSaveBericht=$own"

# A second run command on the run folder while the first serves, on the
# first's port and then on another: it says that the run folder is in use by
# the first (its PID) and ends; a new case posted to the first afterwards is
# stored.
start_run served "$moved"
first_pid=$run_pid
first_port=$port
stored=$(permits "$moved")
n=50
for second in same other; do
  out="$work/run-second-$second.out"
  second_port=0
  [ "$second" = other ] || second_port=$first_port
  TAVA_RUN_DIR=$moved TAVA_PORT=$second_port "$top/scripts/run.sh" >"$out" 2>&1 &
  second_pid=$!
  for _ in $(seq 600); do
    kill -0 "$second_pid" 2>/dev/null && ! grep -q '^Press Ctrl-C' "$out" || break
    sleep 0.1
  done
  # One that serves is stopped as Ctrl-C stops it.
  expect "the second run command on the $second port" "$(kill -0 "$second_pid" 2>/dev/null && echo serves || echo ended)" ended
  kill -TERM "$second_pid" 2>/dev/null || true
  wait "$second_pid" 2>/dev/null || true
  expect "what the second run command on the $second port says" \
    "$(grep -cF "run folder $moved is in use by the run command (PID $first_pid," "$out")" 1
  n=$((n + 1))
  expect "the answer of the first to a new case after the second on the $second port" "$(answer "$(new_case "$n")")" Bv02
  stored=$((stored + 1))
  expect "permits stored after the second on the $second port" "$(permits "$moved")" "$stored"
done
stop_run

# A database that ran before the run command started runs on when the run
# command stops, by Ctrl-C or by SIGTERM.
answers() { sql "$1" "select 'answers'" 2>/dev/null || echo "does not answer"; }
"$top/scripts/run-database.sh" "$moved" >/dev/null
for signal in INT TERM; do
  start_run "found-$signal" "$moved"
  stop_run "$signal"
  expect "the database that ran before the run command, after SIG$signal" "$(answers "$moved")" answers
done
"$top/scripts/run-database.sh" --stop "$moved" >/dev/null

# The run command and its tavaserver killed (kill -9): the database that it
# started runs on and holds no lock on the run folder, so that the next run
# command may serve it.
start_run killed "$moved"
server=$(sed -n 's/^SERVER_PID=//p' "$moved/run.lock")
kill -KILL "$run_pid" "$server"
wait "$run_pid" 2>/dev/null || true
run_pid=""
for _ in $(seq 100); do [ "$(runs "$server")" = running ] || break; sleep 0.1; done
expect "the run folder's lock after kill -9 of the run command and its tavaserver" \
  "$(flock -n "$moved/run.lock" true && echo free || echo held)" free
expect "the database after kill -9 of the run command" "$(answers "$moved")" answers
"$top/scripts/run-database.sh" --stop "$moved" >/dev/null

# An earlier start chose the database's port inside the range that the
# system hands out to outgoing connections, and such a connection holds that
# port now: the run command serves with its data, on a port outside that
# range, which TAVA.INI and pg-cluster.env name.
perl -MIO::Socket::INET -e '
  $listener = IO::Socket::INET->new(Listen => 1, LocalAddr => "127.0.0.1", LocalPort => 0, Proto => "tcp") or die "$!";
  $client = IO::Socket::INET->new(PeerAddr => "127.0.0.1", PeerPort => $listener->sockport, Proto => "tcp") or die "$!";
  $peer = $listener->accept;
  $| = 1;
  print $client->sockport, "\n";
  sleep 600;
' >"$work/held.port" &
holder=$!
for _ in $(seq 100); do [ ! -s "$work/held.port" ] || break; sleep 0.1; done
held=$(cat "$work/held.port")
database=$(readlink -f "$moved/database")
earlier=$(pg "$moved" TAVA_PG_PORT)
sed -i "s/^TAVA_PG_PORT=$earlier\$/TAVA_PG_PORT=$held/" "$database/cluster.env"
sed -i "s/-p $earlier /-p $held /" "$database/start-options"
sed -i "s/^Port=$earlier\$/Port=$held/" "$moved/TAVA.INI"
start_run held "$moved"
expect "the answer with the database's port held by a connection" "$(answer)" Bv02
expect "permits stored with the database's port held by a connection" "$(permits "$moved")" "$stored"
moved_to=$(pg "$moved" TAVA_PG_PORT)
read -r low high </proc/sys/net/ipv4/ip_local_port_range
expect "the database's port outside $low-$high" \
  "$([ "$moved_to" -lt "$low" ] || [ "$moved_to" -gt "$high" ] && echo outside || echo "$moved_to")" outside
expect "the database's port in TAVA.INI" "$(grep -c "^Port=$moved_to\$" "$moved/TAVA.INI")" 1
expect "the line of the move" "$(grep -c "port $held lies in the range.*listens on port $moved_to from now on" "$work/run-held.out")" 1
stop_run

# A database that runs on a port inside that range when the run command
# starts keeps it: neither its state nor TAVA.INI names another.
inside=$(perl -MIO::Socket::INET -e '
  $listener = IO::Socket::INET->new(Listen => 1, LocalAddr => "127.0.0.1", LocalPort => 0, Proto => "tcp") or die "$!";
  print $listener->sockport;')
sed -i "/^TAVA_PG_MOVED_FROM=/d; s/^TAVA_PG_PORT=.*/TAVA_PG_PORT=$inside/" "$database/cluster.env"
sed -i "s/^Port=$moved_to\$/Port=$inside/" "$moved/TAVA.INI"
source "$top/scripts/pg-socket.sh"
as_server=()
[ "$(id -u)" -ne 0 ] || as_server=(runuser -u postgres --)
(cd / && "${as_server[@]}" "$(pg "$moved" TAVA_PG_BINDIR)/pg_ctl" -D "$database/data" -l "$database/server.log" -w \
  -o "-p $inside $(cat "$database/start-options") $(socket_options "$database")" start >/dev/null)
start_run inside "$moved"
expect "the answer with the database running on port $inside" "$(answer)" Bv02
expect "the database's port in pg-cluster.env" "$(pg "$moved" TAVA_PG_PORT)" "$inside"
expect "an earlier port in the database's state" "$(grep -c '^TAVA_PG_MOVED_FROM=' "$database/cluster.env")" 0
expect "the database's port in TAVA.INI" "$(grep -c "^Port=$inside\$" "$moved/TAVA.INI")" 1
stop_run

# A run folder whose database links to an empty folder of the user's: the
# start stops, its stop line names no database, and no line advises removing
# the user's folder, which stays as it was.
linked="$work/linked/run"
mine="$work/mine"
run_folder "$linked"
mkdir -p "$linked" "$mine"
ln -s "$mine" "$linked/database"
TAVA_RUN_DIR=$linked TAVA_PORT=0 "$top/scripts/run.sh" >"$work/run-linked.out" 2>&1 || true
expect "the stop line of a run folder whose database links to a folder of the user's" \
  "$(grep '^run: stopped' "$work/run-linked.out")" \
  "run: stopped; $linked/database holds no database, so none was started, and it is left as it is"
expect "lines that advise removing the user's folder" \
  "$(awk -v mine="$mine" '{ i = index(tolower($0), "remove") } i && index(substr($0, i), mine) { n++ } END { print n + 0 }' \
    "$work/run-linked.out")" 0
expect "what the user's folder holds" "$(ls -A "$mine")" ""

# The database folder of a stopped run folder removed, and the start that
# makes the database again stopped by Ctrl-C while the server of what it
# makes runs: it says that it makes the database before the database is
# made, prints no line about the removed database's state, stops that server
# and says that no database is kept.
rm -rf "$copy/database"
out="$work/run-cut.out"
TAVA_RUN_DIR=$copy TAVA_PORT=0 env --default-signal=INT "$top/scripts/run.sh" >"$out" 2>&1 &
run_pid=$!
said=""
for _ in $(seq 600); do
  [ -n "$said" ] || ! grep -q 'making the database' "$out" ||
    said=$(test -f "$copy/database/cluster.env" && echo made || echo "not made yet")
  if [ -n "$said" ] && [ -f "$copy/database/server.log" ] && [ -s "$copy/database/data/postmaster.pid" ]; then break; fi
  ! grep -q '^Press Ctrl-C' "$out" || break
  sleep 0.1
done
expect "the database when the start says that it makes it" "$said" "not made yet"
half=$(head -n 1 "$copy/database/data/postmaster.pid" 2>/dev/null || true)
stop_run INT
expect "the stop line of a start stopped while it made the database" \
  "$(sed -n 's/^\(run: stopped before the database was made, so none is kept\);.*/\1/p' "$out")" \
  "run: stopped before the database was made, so none is kept"
expect "lines about the removed database's state" "$(grep -c pg-stop "$out")" 0
expect "the server of what the stopped start made" "$(if [ -n "$half" ]; then runs "$half"; else echo none; fi)" stopped
exit "$failed"
