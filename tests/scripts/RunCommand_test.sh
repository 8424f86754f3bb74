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
# data on a port outside that range.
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
# lines are out.
start_run() {  # when dir [port]
  local out="$work/run-$1.out"
  TAVA_RUN_DIR=$2 TAVA_PORT=${3:-0} "$top/scripts/run.sh" >"$out" 2>&1 &
  run_pid=$!
  port=""
  for _ in $(seq 1200); do
    port=$(sed -n 's/.*listening on http:\/\/[^:]*:\([0-9]*\)\/.*/\1/p' "$out")
    { [ -z "$port" ] || ! grep -q '^Press Ctrl-C' "$out"; } && kill -0 "$run_pid" 2>/dev/null || break
    sleep 0.1
  done
  [ -n "$port" ] || { cat "$out" >&2; echo "FAILED: the run command did not start ($1)" >&2; exit 1; }
}
# As Ctrl-C in its terminal: the server and the database stop.
stop_run() {
  [ -n "$run_pid" ] || return 0
  kill -TERM "$run_pid" 2>/dev/null || true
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
exit "$failed"
