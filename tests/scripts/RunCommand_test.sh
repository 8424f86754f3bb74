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
# folder that the user set to another place stays as set.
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
start_run() {  # when dir
  local out="$work/run-$1.out"
  TAVA_RUN_DIR=$2 TAVA_PORT=0 "$top/scripts/run.sh" >"$out" 2>&1 &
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
trap 'stop_run; cleanup_run_folders' EXIT
answer() {
  curl -s --max-time 60 -H 'Content-Type: text/xml; charset=UTF-8' --data-binary @"$top/samples/zakLk02-omgevingsvergunning.xml" \
    "http://127.0.0.1:$port/Lm_RoreZUR_VSK/soap/IVerwerkSynchroneKennisgevingService" | grep -o 'Bv02\|Fo02' | head -n 1
}
modes() { find "$@" -type f -printf '%m\n' | sort -u | tr '\n' ' '; }
permits() { sql "$1" "select count(*) from tbomgvergunning"; }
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
exit "$failed"
