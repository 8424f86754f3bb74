#!/usr/bin/env bash
# Load benchmark of the main job: zakLk02 notifications of a new
# omgevingsvergunning (an applicant and a representative, a procedure of ten
# steps) posted to the installed tavaserver, which stores each one as a whole
# permit. wrk drives it with 8 connections on loopback against a throwaway
# PostgreSQL; every request carries its own identificatie and BSN, so each one
# makes a new case. Beside it:
#   - the statements of one such request, captured from the server's statement
#     log and replayed with plain libpq on a fresh connection per round
#     (road_replay of road-common.sh, connection time excluded);
#   - the time one request spends opening its database connection
#     (Database_bench OpenDataModule on the same cluster).
# Usage: bench/wrk-newcase.sh [BUILD_DIR] [SECONDS] [CONNECTIONS]
source "$(dirname "$0")/road-common.sh"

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

export TAVA_CASE_FOLDERS="$work/zaken"
road_start_server
sample="$top/samples/zakLk02-omgevingsvergunning.xml"

# The baseline: one new permit's statements, replayed.
capture() {
  sed -e 's/0599CASESYSZ2024000000000000000000000042/0599CASESYSZ2024000000000000000000000001/' "$sample" \
    | curl -sf -H 'Content-Type: text/xml; charset=UTF-8' --data-binary @- "$url" \
    | grep -q "<stuf:berichtcode>Bv02</stuf:berichtcode>" || { echo "wrk-newcase: the permit was not accepted" >&2; exit 1; }
}
road_replay capture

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
# (the replay's copies of the captured permit left out)
permits=$(psql_run -d lumo -At -c "select count(*), count(distinct dvzaakcode) from tbomgvergunning
  where dvintzaakcode <> '0599CASESYSZ2024000000000000000000000001'")

open_ms=$(road_open_ms)

echo "new omgevingsvergunning (2 contacts, 10 steps), $connections connections, ${seconds}s, wrk threads $threads"
echo "  requests/s:                      $rps"
echo "  mean latency under load:         $latency"
echo "  non-2xx answers:                 ${non2xx:-0}"
echo "  permits stored, distinct numbers: ${permits/|/, }"
echo "  one request alone (median):      ${alone_ms} ms"
echo "  opening the connection:          ${open_ms} ms ($(awk -v o="$open_ms" -v a="$alone_ms" 'BEGIN {printf "%.0f", 100 * o / a}')% of one request)"
echo "  statements per notification:     $statements (failed in replay: $failed)"
echo "  statements replayed with libpq:  ${replay_ms} ms"
awk -v a="$alone_ms" -v o="$open_ms" -v r="$replay_ms" \
  'BEGIN {printf "  outside the connection / replay: %.2f (goal at most 1.30)\n", (a - o) / r}'
