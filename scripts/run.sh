#!/usr/bin/env bash
# Builds the service and runs it on a local default: a throwaway PostgreSQL
# with the application schema and demonstration settings that keeps every
# commit durable (scripts/run-database.sh), a working folder
# with "TAVA.INI" (credentials enciphered), and tavaserver on 127.0.0.1:8080.
# Ctrl-C stops everything it started.
#
#   scripts/run.sh            environment: TAVA_RUN_DIR (working folder,
#                             default ./run), TAVA_PORT (default 8080)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"

./scripts/setup.sh
# build/ as the test command configures it: the service, its tools and the
# benchmarks, without the test programs.
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAVA_TESTS=OFF >/dev/null
cmake --build build -j "$(nproc)"

run=${TAVA_RUN_DIR:-$top/run}
port=${TAVA_PORT:-8080}
mkdir -p "$run"
run=$(cd "$run" && pwd)
cmake --install build --prefix "$run" >/dev/null
mkdir -p "$run/log" "$run/berichten" "$run/bezig"
chmod 0750 "$run/log" "$run/berichten" "$run/bezig"

state="$run/pg-cluster.env"
server_pid=""
stop_all() {
  trap - EXIT INT TERM
  if [ -n "$server_pid" ] && kill -0 "$server_pid" 2>/dev/null; then
    kill -TERM "$server_pid" 2>/dev/null || true
    wait "$server_pid" 2>/dev/null || true
  fi
  "$top/scripts/pg-stop.sh" "$state" >/dev/null 2>&1 || true
  echo "run: stopped"
}
trap stop_all EXIT INT TERM

./scripts/run-database.sh "$state"

umask 077
"$top/build/tests/support/tava-ini" "$run" --comment "Written by scripts/run.sh for a local demonstration." \
  --server ListenAddress=127.0.0.1 --server "Port=$port" --server WebServicesMap=WebServices \
  --log Level=7 --log "Bestand=$run/log/tava.log" --log "MapSaveBericht=$run/berichten" --log "MapOloZaakBenBezig=$run/bezig" \
  --service Lm_RoreZUR_VSK --description "Zaakkoppeling StUF-ZKN (demonstratie)" --dll Lm_RoreZUR_VSK.so \
  --cluster "$state" --database lumo

(cd "$run" && exec ./tavaserver) &
server_pid=$!
sleep 1
kill -0 "$server_pid" 2>/dev/null || { echo "run: tavaserver did not start" >&2; exit 1; }
cat <<MSG

The service runs:  http://127.0.0.1:$port/Lm_RoreZUR_VSK/soap/IVerwerkSynchroneKennisgevingService
Log file:          $run/log/tava.log
Saved messages:    $run/berichten
Press Ctrl-C to stop the server and the database.
MSG
wait "$server_pid"
