#!/usr/bin/env bash
# The database of the run command, started as scripts/run.sh starts it:
# every commit is flushed to disk before it is reported, and the cluster keeps
# its data in the run folder. Started a second time on the same folder, after
# its server was killed hard (as in a crash), it has the row the first start
# committed, with the same password and without a second copy of the
# demonstration settings.
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
chmod 0755 "$work"
run="$work/run"
trap '"$top/scripts/run-database.sh" --stop "$run" >/dev/null 2>&1 || true; rm -rf "$work"' EXIT

state="$run/pg-cluster.env"
pg() { sed -n "s/^$1=//p" "$state"; }
sql() {
  PGPASSWORD=$(pg TAVA_PG_PASSWORD) "$(pg TAVA_PG_BINDIR)/psql" -X -At -v ON_ERROR_STOP=1 -h "$(pg TAVA_PG_HOST)" \
    -p "$(pg TAVA_PG_PORT)" -U "$(pg TAVA_PG_USER)" -d lumo -c "$1"
}
failed=0
expect() {  # what value wanted
  if [ "$2" = "$3" ]; then echo "$1 = $2"; else echo "FAILED: $1 is '$2', not '$3'" >&2; failed=1; fi
}

"$top/scripts/run-database.sh" "$run" >/dev/null
for setting in fsync synchronous_commit full_page_writes; do
  expect "$setting" "$(sql "show $setting")" on
done
settings=$(sql "select count(*) from tbinitialisatie")
password=$(pg TAVA_PG_PASSWORD)
port=$(pg TAVA_PG_PORT)
sql "insert into tbinitialisatie (dvsectie, dvitem, dvstring) values ('Proef', 'Bewaard', 'voor de crash')" >/dev/null

# A crash: the server and all its processes end at once, without a checkpoint.
pid=$(head -n 1 "$run/database/data/postmaster.pid")
pkill -KILL -P "$pid" || true
kill -KILL "$pid"
while kill -0 "$pid" 2>/dev/null; do sleep 0.1; done

"$top/scripts/run-database.sh" "$run" >/dev/null
expect "the row after the crash" "$(sql "select dvstring from tbinitialisatie where dvsectie = 'Proef'")" "voor de crash"
expect "settings rows" "$(sql "select count(*) from tbinitialisatie")" "$((settings + 1))"
expect "password" "$(pg TAVA_PG_PASSWORD)" "$password"
expect "port" "$(pg TAVA_PG_PORT)" "$port"

# Stopped, the cluster stays; started again, it still has the row.
"$top/scripts/run-database.sh" --stop "$run" >/dev/null
expect "cluster kept after a stop" "$(test -f "$run/database/data/PG_VERSION" && echo yes)" yes
"$top/scripts/run-database.sh" "$run" >/dev/null
expect "the row after a stop" "$(sql "select dvstring from tbinitialisatie where dvsectie = 'Proef'")" "voor de crash"
exit "$failed"
