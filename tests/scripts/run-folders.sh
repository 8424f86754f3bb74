# Sourced by the script tests of the run command: run folders in a temporary
# folder, whose servers are stopped at the end and which are removed with the
# folder that the database links to, and checks that print what they found.
#
# Sets top (the checkout) and work (the temporary folder, which the postgres
# user and the user nobody reach). run_folder DIR notes a run folder for the
# cleanup (note each folder a run folder is moved to as well); pg DIR KEY
# reads its pg-cluster.env; sql DIR QUERY runs a query in its database lumo
# over TCP; expect WHAT VALUE WANTED checks a value; skip WHAT says a case was
# not run; failed is 1 after a failed check; runs PID says whether a process
# runs; expect_cleanup MODE checks that this cleanup leaves nothing of a run
# database whose run folder lies in a folder of that mode.
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
# The folders are made as a user's commonly are.
umask 022
work=$(mktemp -d)
chmod 0755 "$work"
failed=0
run_folders=()
tava_run=/var/lib/tava-run
tava_run_was_there=0
[ ! -d "$tava_run" ] || tava_run_was_there=1

cleanup_run_folders() {
  local run data target server=()
  [ "$(id -u)" -ne 0 ] || server=(runuser -u postgres --)
  for run in "${run_folders[@]}"; do
    [ -d "$run" ] || continue
    # Every server in the run folder, a first start's that did not finish too,
    # stopped by the account that runs it before its folder goes. The server's
    # account is given the folder's real path: where run/database is a link,
    # the run folder that holds the link may be out of its reach.
    for data in "$run"/database*/data; do
      [ -f "$data/postmaster.pid" ] || continue
      data=$(readlink -f "$data")
      for pg_ctl in $(ls -d /usr/lib/postgresql/*/bin/pg_ctl | sort -Vr); do
        (cd / && "${server[@]}" "$pg_ctl" -D "$data" stop -m immediate >/dev/null 2>&1) && break
      done
    done
    if [ -L "$run/database" ]; then
      target=$(readlink -f "$run/database")
      case "$target" in "$tava_run"/*) rm -rf "$target" ;; esac
    fi
  done
  rm -rf "$work"
  # Only what this test made: the folder under which links point, when it
  # was not there before and holds nothing now.
  [ "$tava_run_was_there" -eq 1 ] || rmdir "$tava_run" 2>/dev/null || true
}
trap cleanup_run_folders EXIT

run_folder() { run_folders+=("$1"); }
pg() { sed -n "s/^$2=//p" "$1/pg-cluster.env"; }
sql() {
  PGPASSWORD=$(pg "$1" TAVA_PG_PASSWORD) "$(pg "$1" TAVA_PG_BINDIR)/psql" -X -At -v ON_ERROR_STOP=1 \
    -h "$(pg "$1" TAVA_PG_HOST)" -p "$(pg "$1" TAVA_PG_PORT)" -U "$(pg "$1" TAVA_PG_USER)" -d lumo -c "$2"
}
expect() {  # what value wanted
  if [ "$2" = "$3" ]; then echo "$1 = $2"; else echo "FAILED: $1 is '$2', not '$3'" >&2; failed=1; fi
}
skip() { echo "SKIPPED: $1"; }

# A process that has ended may linger as a zombie.
runs() {
  local state
  state=$(ps -o stat= -p "$1" 2>/dev/null || true)
  if [ -n "$state" ] && [ "${state#Z}" = "$state" ]; then echo running; else echo stopped; fi
}

# A test that starts a run database in a run folder inside a folder of MODE
# (0700 keeps the postgres user out: as root, the link case) and ends with its
# server running: once it has ended, the server is stopped and nothing of the
# database is left, neither the run folder nor what run/database links to.
expect_cleanup() {  # mode
  local made target pid inner
  made=$(bash -c '
    set -euo pipefail
    source "$1/tests/scripts/run-folders.sh"
    mkdir -m "$2" "$work/folder"
    run_folder "$work/folder/run"
    "$top/scripts/run-database.sh" "$work/folder/run" >/dev/null
    target=$(readlink -f "$work/folder/run/database")
    echo "$target $(head -n 1 "$target/data/postmaster.pid") $work"
  ' _ "$top" "$1")
  read -r target pid inner <<<"$made"
  expect "the server of a run folder in a folder of mode $1 after the cleanup" "$(runs "$pid")" stopped
  expect "its database after the cleanup" "$(test -e "$target" && echo left || echo removed)" removed
  expect "its test folder after the cleanup" "$(test -e "$inner" && echo left || echo removed)" removed
  # Should the cleanup have failed, the server does not outlive this test.
  [ "$(runs "$pid")" = stopped ] || kill -QUIT "$pid"
}
