#!/usr/bin/env bash
# The database of the run command as root, with a run folder that the
# postgres user cannot reach, so that its database is a link to a folder
# under /var/lib/tava-run. A run folder moved aside keeps its row after a new
# first start on its old path, which takes a folder of its own. Another user
# (nobody), who reaches the socket's folder, cannot connect over the socket,
# neither after the first start nor after a later one; root can. A first start
# whose cluster cannot be made leaves no link, so the next start makes it. The
# cleanup of these tests stops the server of a linked database and removes the
# folder it links to.
# Needs root: as another user it is skipped (exit 77).
set -euo pipefail
if [ "$(id -u)" -ne 0 ]; then
  echo "SKIPPED: the run database as root (the link case, the user nobody) needs root"
  exit 77
fi
source "$(dirname "$0")/run-folders.sh"

# Over the socket: root gets in, nobody is refused by the socket's mode.
socket_refuses_others() {  # when run
  local socket port bindir answer
  socket=$(pg "$2" TAVA_PG_SOCKET_DIR)
  port=$(pg "$2" TAVA_PG_PORT)
  bindir=$(pg "$2" TAVA_PG_BINDIR)
  expect "nobody reaches the socket's folder $1" "$(runuser -u nobody -- test -x "$socket" && echo yes)" yes
  expect "root over the socket $1" \
    "$("$bindir/psql" -X -At -h "$socket" -p "$port" -U postgres -d postgres -c "select 'in'" 2>&1)" in
  answer=$(runuser -u nobody -- "$bindir/psql" -X -At -h "$socket" -p "$port" -U postgres -d postgres \
    -c "select 'in'" 2>&1 || true)
  case "$answer" in *"Permission denied"*) answer=refused ;; esac
  expect "nobody over the socket $1" "$answer" refused
}

private="$work/private"
mkdir -m 0700 "$private"
run="$private/run"
run_folder "$run"
"$top/scripts/run-database.sh" "$run" >/dev/null
first=$(readlink -f "$run/database")
expect "the database is a link" "$(test -L "$run/database" && echo link)" link
expect "it links under $tava_run" "${first%/*}" "$tava_run"
socket_refuses_others "after the first start" "$run"
sql "$run" "insert into tbinitialisatie (dvsectie, dvitem, dvstring) values ('Proef', 'Bewaard', 'opzij gezet')" >/dev/null
"$top/scripts/run-database.sh" --stop "$run" >/dev/null

# Moved aside, then a new first start on the old path.
mv "$run" "$private/run.keep"
run_folder "$private/run.keep"
"$top/scripts/run-database.sh" "$run" >/dev/null
second=$(readlink -f "$run/database")
expect "the new first start takes a folder of its own" "$(test "$second" != "$first" && echo own)" own
expect "rows of the new database" "$(sql "$run" "select count(*) from tbinitialisatie where dvsectie = 'Proef'")" 0
"$top/scripts/run-database.sh" --stop "$run" >/dev/null

"$top/scripts/run-database.sh" "$private/run.keep" >/dev/null
expect "the row of the run folder moved aside" \
  "$(sql "$private/run.keep" "select dvstring from tbinitialisatie where dvsectie = 'Proef'")" "opzij gezet"
socket_refuses_others "after a later start" "$private/run.keep"

# A first start in the link case whose cluster cannot be made (the server's
# initdb fails): no link is left, and the next start makes the database.
fake="$work/initdb-fails"
mkdir "$fake"
cat >"$fake/runuser" <<EOF
#!/bin/sh
case "\$*" in */initdb\ *) echo "initdb refused by the test" >&2; exit 1 ;; esac
exec $(command -v runuser) "\$@"
EOF
chmod +x "$fake/runuser"
failing="$private/failing"
run_folder "$failing"
started=started
PATH="$fake:$PATH" "$top/scripts/run-database.sh" "$failing" >/dev/null 2>&1 || started=failed
expect "a first start whose cluster cannot be made" "$started" failed
expect "its link" "$(test -L "$failing/database" && echo left || echo none)" none
"$top/scripts/run-database.sh" "$failing" >/dev/null
expect "the next start links under $tava_run" "$(readlink -f "$failing/database" | sed 's|/[^/]*$||')" "$tava_run"
expect "the next start's settings rows" "$(sql "$failing" "select count(*) > 0 from tbinitialisatie")" t

expect_cleanup 0700
exit "$failed"
