#!/usr/bin/env bash
# Starts the database of the run command: a throwaway PostgreSQL cluster
# (scripts/pg-start.sh) that keeps every commit durable, with the application
# schema and the demonstration settings in database "lumo". An acknowledged
# notification is on disk before its answer leaves, so it survives a crash.
#
#   scripts/run-database.sh STATE_FILE    (scripts/pg-stop.sh STATE_FILE removes it)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
state=${1:?usage: run-database.sh STATE_FILE}

TAVA_PG_DURABLE=1 TAVA_SCHEMA="$top/database/schema/application.sql" "$top/scripts/pg-start.sh" "$state"
pg() { sed -n "s/^$1=//p" "$state"; }
psql_run() {
  PGPASSWORD=$(pg TAVA_PG_PASSWORD) "$(pg TAVA_PG_BINDIR)/psql" -X -q -v ON_ERROR_STOP=1 -h "$(pg TAVA_PG_HOST)" \
    -p "$(pg TAVA_PG_PORT)" -U "$(pg TAVA_PG_USER)" "$@"
}
psql_run -d "$(pg TAVA_PG_TEMPLATE)" -c "create database lumo template $(pg TAVA_PG_TEMPLATE)" >/dev/null
psql_run -d lumo -f "$top/database/schema/demo-settings.sql" >/dev/null
