#!/usr/bin/env bash
# Stops the cluster that scripts/pg-start.sh started and removes its folder.
#
#   scripts/pg-stop.sh STATE_FILE
set -euo pipefail
state=${1:?usage: pg-stop.sh STATE_FILE}
[ -f "$state" ] || { echo "pg-stop: nothing to stop"; exit 0; }

dir=$(sed -n 's/^TAVA_PG_DIR=//p' "$state")
bindir=$(sed -n 's/^TAVA_PG_BINDIR=//p' "$state")
case "$dir" in
  */tava-pg.*) ;;
  *) echo "pg-stop: $state names no cluster folder" >&2; exit 1 ;;
esac

if [ -d "$dir/data" ]; then
  run=()
  [ "$(id -u)" -eq 0 ] && run=(runuser -u postgres --)
  (cd "$dir" && "${run[@]}" "$bindir/pg_ctl" -D "$dir/data" stop -m fast -w -t 20 >/dev/null 2>&1) \
    || (cd "$dir" && "${run[@]}" "$bindir/pg_ctl" -D "$dir/data" stop -m immediate >/dev/null 2>&1) || true
fi
rm -rf "$dir"
rm -f "$state"
echo "pg-stop: stopped and removed $dir"
