#!/usr/bin/env bash
# Load benchmark of the main job: zakLk02 notifications of a new
# omgevingsvergunning (an applicant and a representative, a procedure of ten
# steps) posted to the installed tavaserver, which stores each one as a whole
# permit. wrk drives it with 8 connections on loopback against a throwaway
# PostgreSQL; every request carries its own identificatie and BSN, so each one
# makes a new case. Beside it:
#   - the statements of one such request, captured from the server's statement
#     log and replayed with plain libpq on a connection of its own
#     (StatementReplay_bench, connection time excluded);
#   - the time one request spends opening its database connection
#     (Database_bench OpenDataModule on the same cluster).
# Usage: bench/wrk-newcase.sh [BUILD_DIR] [SECONDS] [CONNECTIONS]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$top/build}
seconds=${2:-10}
connections=${3:-8}
threads=$(( $(nproc) < 4 ? $(nproc) : 4 ))

work=$(mktemp -d)
state="$work/pg.env"
server_pid=""
cleanup() {
  if [ -n "$server_pid" ]; then kill "$server_pid" 2>/dev/null || true; wait "$server_pid" 2>/dev/null || true; fi
  "$top/scripts/pg-stop.sh" "$state" >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT

TAVA_SCHEMA="$top/database/schema/application.sql" "$top/scripts/pg-start.sh" "$state" >/dev/null
pg() { sed -n "s/^$1=//p" "$state"; }
export PGPASSWORD; PGPASSWORD=$(pg TAVA_PG_PASSWORD)
psql_run() { "$(pg TAVA_PG_BINDIR)/psql" -X -q -v ON_ERROR_STOP=1 -h 127.0.0.1 -p "$(pg TAVA_PG_PORT)" -U "$(pg TAVA_PG_USER)" "$@"; }
psql_admin() { (cd / && runuser -u postgres -- "$(pg TAVA_PG_BINDIR)/psql" -X -q -v ON_ERROR_STOP=1 -h "$(pg TAVA_PG_SOCKET_DIR)" -p "$(pg TAVA_PG_PORT)" -U postgres "$@"); }
psql_run -d "$(pg TAVA_PG_TEMPLATE)" -c "create database lumo template $(pg TAVA_PG_TEMPLATE)" >/dev/null
psql_run -d lumo -f "$top/database/schema/demo-settings.sql" >/dev/null
# The demonstration procedure made ten steps long: a chain of one-week terms.
psql_run -d lumo >/dev/null <<'SQL'
delete from tbprocitems where dnkeyprocedures = 1;
insert into tbprocitems (dnkeyprocedures, dnvolgnr, dvvoorwaardejn, dvomschrijving, dntermijnja, dntermijnnee,
                         dveenheidja, dveenheidnee, dlvanafdeadlja, dlvanafdeadlnee, dnvolgnrja, dnvolgnrnee,
                         dltermaanpasbaar, dlfataal, dlontvankelijkheid, dldeadlvast, dldeadlaanpasbaar)
  select 1, n, 'N', 'Stap ' || n, 1, 1, 'We', 'We', 'F', 'F',
         case when n < 10 then n + 1 end, case when n < 10 then n + 1 end, 'T', 'F', 'F', 'F', 'T'
  from generate_series(1, 10) as n;
SQL

cmake --install "$build" --prefix "$work/srv" >/dev/null
"$build/tests/support/tava-ini" "$work/srv" --server ListenAddress=127.0.0.1 --server Port=0 --log Level=0 \
  --service Lm_RoreZUR_VSK --description Benchmark --dll Lm_RoreZUR_VSK.so --cluster "$state" --database lumo
(cd "$work/srv" && TAVA_CASE_FOLDERS="$work/zaken" exec ./tavaserver > "$work/server.out" 2>&1) &
server_pid=$!
for _ in $(seq 100); do grep -q "listening on" "$work/server.out" && break; sleep 0.05; done
port=$(sed -n 's/.*listening on http:\/\/[^:]*:\([0-9]*\)\/.*/\1/p' "$work/server.out")
url="http://127.0.0.1:$port/Lm_RoreZUR_VSK/soap/IVerwerkSynchroneKennisgevingService"
sample="$top/samples/zakLk02-omgevingsvergunning.xml"

# One notification with every statement logged, to capture what to replay.
psql_admin -d postgres -c "alter role $(pg TAVA_PG_USER) set log_statement = 'all'" >/dev/null
log_start=$(wc -c < "$(pg TAVA_PG_DIR)/server.log")
sed -e 's/0599CASESYSZ2024000000000000000000000042/0599CASESYSZ2024000000000000000000000001/' "$sample" \
  | curl -sf -H 'Content-Type: text/xml; charset=UTF-8' --data-binary @- "$url" \
  | grep -q "<stuf:berichtcode>Bv02</stuf:berichtcode>" || { echo "wrk-newcase: the permit was not accepted" >&2; exit 1; }
psql_admin -d postgres -c "alter role $(pg TAVA_PG_USER) reset log_statement" >/dev/null
tail -c +"$((log_start + 1))" "$(pg TAVA_PG_DIR)/server.log" > "$work/statements.log"
statements=$(python3 "$top/bench/replay-capture.py" "$work/statements.log" "$work/replay.txt")

# One request at a time: the time of one notification alone (median of 15).
alone_ms=$(for i in $(seq 2 16); do
  id=$(printf '0599CASESYSA2024%024d' "$i")
  sed -e "s/0599CASESYSZ2024000000000000000000000042/$id/" -e "s/Z-2024-0042/Z-A-$i/" \
      -e "s/>1234567</>A$i</" -e "s/999993653/7000000$((10 + i))/" "$sample" \
    | curl -s -o /dev/null -w '%{time_total}\n' -H 'Content-Type: text/xml; charset=UTF-8' --data-binary @- "$url"
done | sort -g | awk '{a[NR] = $1 * 1000} END {printf "%.1f", a[int((NR + 1) / 2)]}')

# Under load: every request its own identificatie and BSN.
cat > "$work/post.lua" <<LUA
local f = io.open("$sample", "rb")
local template = f:read("*a")
f:close()
counter = 0
prefix = 0
threads = 0
function setup(thread)
  threads = threads + 1
  thread:set("prefix", threads)
end
function request()
  counter = counter + 1
  local id = string.format("0599CASESYSW%02d%026d", prefix, counter)
  -- Identificatie, the case system's code, the OLO number and the BSN of
  -- each request are its own, so that it is a new case.
  local body = template:gsub("0599CASESYSZ2024000000000000000000000042", id)
                       :gsub("Z%-2024%-0042", string.format("Z-W%02d-%d", prefix, counter))
                       :gsub(">1234567<", string.format(">W%02d%d<", prefix, counter))
                       :gsub("999993653", string.format("8%02d%06d", prefix, counter % 1000000))
  return wrk.format("POST", nil, {["Content-Type"] = "text/xml; charset=UTF-8"}, body)
end
LUA
out=$(wrk -t"$threads" -c"$connections" -d"${seconds}s" --latency -s "$work/post.lua" "$url")
rps=$(awk '/Requests\/sec/ {print $2}' <<<"$out")
latency=$(awk '/^ +Latency / {print $2; exit}' <<<"$out")
non2xx=$(awk '/Non-2xx/ {print $NF}' <<<"$out")
permits=$(psql_run -d lumo -At -c "select count(*), count(distinct dvzaakcode) from tbomgvergunning")

open_ms=$(TAVA_PG_STATE="$state" "$build/bench/Database_bench" --benchmark_filter=OpenDataModule \
            --benchmark_repetitions=3 --benchmark_report_aggregates_only=true 2>/dev/null \
          | awk '/_median/ {print $2; exit}')
conninfo="host=127.0.0.1 port=$(pg TAVA_PG_PORT) dbname=lumo user=$(pg TAVA_PG_USER)"
replay_ms=$(TAVA_REPLAY_FILE="$work/replay.txt" TAVA_REPLAY_CONNINFO="$conninfo" "$build/bench/StatementReplay_bench" \
              --benchmark_repetitions=3 --benchmark_report_aggregates_only=true 2>/dev/null \
            | awk '/_median/ {print $2; exit}')

echo "new omgevingsvergunning (2 contacts, 10 steps), $connections connections, ${seconds}s, wrk threads $threads"
echo "  requests/s:                      $rps"
echo "  mean latency under load:         $latency"
echo "  non-2xx answers:                 ${non2xx:-0}"
echo "  permits stored, distinct numbers: ${permits/|/, }"
echo "  one request alone (median):      ${alone_ms} ms"
echo "  opening the connection:          ${open_ms} ms ($(awk -v o="$open_ms" -v a="$alone_ms" 'BEGIN {printf "%.0f", 100 * o / a}')% of one request)"
echo "  statements per notification:     $statements"
echo "  statements replayed with libpq:  ${replay_ms} ms"
awk -v a="$alone_ms" -v o="$open_ms" -v r="$replay_ms" \
  'BEGIN {printf "  outside the connection / replay: %.2f (goal at most 1.30)\n", (a - o) / r}'
