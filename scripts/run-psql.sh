#!/usr/bin/env bash
# Opens psql on the demonstration database of scripts/run.sh while it runs.
# Arguments go to psql (for example -c "select ...").
#
#   scripts/run-psql.sh [psql arguments]    environment: TAVA_RUN_DIR (the
#                                           run folder, default run/ in the
#                                           checkout; a relative one is taken
#                                           from the current folder, as
#                                           scripts/run.sh takes it)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
run=${TAVA_RUN_DIR:-$top/run}
state="$run/pg-cluster.env"
[ -f "$state" ] || { echo "run-psql: no running demonstration in $run (start scripts/run.sh)" >&2; exit 1; }
pg() { sed -n "s/^$1=//p" "$state"; }
PGPASSWORD=$(pg TAVA_PG_PASSWORD) exec "$(pg TAVA_PG_BINDIR)/psql" -X -h "$(pg TAVA_PG_HOST)" -p "$(pg TAVA_PG_PORT)" \
  -U "$(pg TAVA_PG_USER)" -d lumo "$@"
