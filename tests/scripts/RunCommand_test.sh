#!/usr/bin/env bash
# The run command (scripts/run.sh) on the build of this test run, given as
# TAVA_BUILD_DIR, on a free port. It answers the sample omgevingsvergunning
# with Bv02 and saves the messages with mode 0640, while "TAVA.INI" has mode
# 0600; "TAVA.INI" edited while it is stopped stays as it was edited when it
# starts again, still 0600, and the permit is still known.
set -euo pipefail
source "$(dirname "$0")/run-folders.sh"
: "${TAVA_BUILD_DIR:?usage: TAVA_BUILD_DIR=BUILD RunCommand_test.sh}"
run="$work/run"
run_folder "$run"

run_pid=""
# Starts the run command; its output goes to $work/run-WHEN.out. Sets port
# once the server listens.
start_run() {
  local out="$work/run-$1.out"
  TAVA_RUN_DIR=$run TAVA_PORT=0 "$top/scripts/run.sh" >"$out" 2>&1 &
  run_pid=$!
  port=""
  for _ in $(seq 1200); do
    port=$(sed -n 's/.*listening on http:\/\/[^:]*:\([0-9]*\)\/.*/\1/p' "$out")
    [ -z "$port" ] && kill -0 "$run_pid" 2>/dev/null || break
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

start_run first
expect "the first answer" "$(answer)" Bv02
expect "modes of the saved messages" "$(modes "$run/berichten")" "640 "
expect "mode of TAVA.INI" "$(modes "$run/TAVA.INI")" "600 "
stop_run

echo "; edited by hand" >>"$run/TAVA.INI"
edited=$(cat "$run/TAVA.INI")
start_run again
expect "TAVA.INI after a restart" "$([ "$(cat "$run/TAVA.INI")" = "$edited" ] && echo "as edited" || echo rewritten)" "as edited"
expect "mode of TAVA.INI after a restart" "$(modes "$run/TAVA.INI")" "600 "
expect "the answer to the same permit" "$(answer)" Bv02
expect "modes of the saved messages after a restart" "$(modes "$run/berichten")" "640 "
stop_run
exit "$failed"
