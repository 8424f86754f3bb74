#!/usr/bin/env bash
# Load benchmark of the main job: zakLk02 notifications of a new
# omgevingsvergunning (an applicant and a representative, a procedure of ten
# steps) posted to the installed tavaserver, which stores each one as a whole
# permit. wrk drives it with 8 connections on loopback against a throwaway
# PostgreSQL; every request carries its own identificatie and BSN, so each one
# makes a new case. Beside it:
#   - the statements of one such request, captured from the server's statement
#     log and replayed with plain libpq on a fresh connection (ReplayStatements,
#     connection time excluded);
#   - the connection as the data module makes it (RoadBaseline);
# one round of each beside every request alone, medians of 15.
# Usage: bench/wrk-newcase.sh [BUILD_DIR] [SECONDS] [CONNECTIONS]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
source "$top/bench/served.sh"
served_arguments "$@"
export TAVA_CASE_FOLDERS
TAVA_CASE_FOLDERS="$(mktemp -d)"
served_start "$build"
trap 'served_stop; rm -rf "$TAVA_CASE_FOLDERS"' EXIT

# The demonstration procedure made ten steps long: a chain of one-week terms.
psql_run -d lumo >/dev/null <<'SQL'
update tbinitialisatie set d1logic = 'F' where dvitem = 'SaveBericht';
delete from tbprocitems where dnkeyprocedures = 1;
insert into tbprocitems (dnkeyprocedures, dnvolgnr, dvvoorwaardejn, dvomschrijving, dntermijnja, dntermijnnee,
                         dveenheidja, dveenheidnee, dlvanafdeadlja, dlvanafdeadlnee, dnvolgnrja, dnvolgnrnee,
                         dltermaanpasbaar, dlfataal, dlontvankelijkheid, dldeadlvast, dldeadlaanpasbaar)
  select 1, n, 'N', 'Stap ' || n, 1, 1, 'We', 'We', 'F', 'F',
         case when n < 10 then n + 1 end, case when n < 10 then n + 1 end, 'T', 'F', 'F', 'F', 'T'
  from generate_series(1, 10) as n;
SQL

sample="$top/samples/zakLk02-omgevingsvergunning.xml"
# Posts the sample as a new case of its own (identificatie, case code, OLO
# number and BSN from the clock's nanoseconds); curl arguments may follow.
post() {
  local n
  n=$(date +%s%N)
  sed -e "s/0599CASESYSZ2024000000000000000000000042/$(printf '0599CASESYSA%028d' "$n")/" \
      -e "s/Z-2024-0042/Z-A-$n/" -e "s/>1234567</>A$n</" -e "s/999993653/$((700000000 + n % 100000000))/" "$sample" \
    | curl -s -H 'Content-Type: text/xml; charset=UTF-8' --data-binary @- "$@" "$url"
}
post | grep -q "<stuf:berichtcode>Bv02</stuf:berichtcode>" || { echo "wrk-newcase: the permit was not accepted" >&2; exit 1; }
served_statements post

served_rounds 15 post

# Under load: every request its own case, per wrk thread.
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
  local body = template:gsub("0599CASESYSZ2024000000000000000000000042", id)
                       :gsub("Z%-2024%-0042", string.format("Z-W%02d-%d", prefix, counter))
                       :gsub(">1234567<", string.format(">W%02d%d<", prefix, counter))
                       :gsub("999993653", string.format("8%02d%06d", prefix, counter % 1000000))
  return wrk.format("POST", nil, {["Content-Type"] = "text/xml; charset=UTF-8"}, body)
end
LUA
served_wrk
# (the replay rounds' copies of the captured permit left out)
captured=$(grep -o "0599CASESYSA[0-9]\{28\}" "$work/statements.sql" | head -1)
permits=$(psql_run -d lumo -At -c "select count(*), count(distinct dvzaakcode) from tbomgvergunning
  where dvintzaakcode is distinct from '$captured'")

echo "new omgevingsvergunning (2 contacts, 10 steps), $connections connections, ${seconds}s, wrk threads $threads"
echo "  requests/s:                  $rps ${non2xx:+(non-2xx: $non2xx)}"
echo "  mean latency under load:     $latency"
echo "  permits stored, distinct:    ${permits/|/, }"
echo "  one request alone (median):  ${alone_ms} ms"
echo "  statements per notification: $statements (failed in replay: $failed)"
served_split
