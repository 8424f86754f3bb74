#!/usr/bin/env bash
# The database of the run command, started as scripts/run.sh starts it,
# flushes every commit to disk before it reports it.
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
state="$work/run-database.env"
trap '"$top/scripts/pg-stop.sh" "$state" >/dev/null 2>&1 || true; rm -rf "$work"' EXIT

"$top/scripts/run-database.sh" "$state" >/dev/null
pg() { sed -n "s/^$1=//p" "$state"; }
failed=0
for setting in fsync synchronous_commit full_page_writes; do
  value=$(PGPASSWORD=$(pg TAVA_PG_PASSWORD) "$(pg TAVA_PG_BINDIR)/psql" -X -At -h "$(pg TAVA_PG_HOST)" \
    -p "$(pg TAVA_PG_PORT)" -U "$(pg TAVA_PG_USER)" -d lumo -c "show $setting")
  echo "$setting = $value"
  [ "$value" = on ] || { echo "FAILED: $setting is $value, not on" >&2; failed=1; }
done
exit "$failed"
