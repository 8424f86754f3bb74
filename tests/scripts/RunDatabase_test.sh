#!/usr/bin/env bash
# The database of the run command, started as scripts/run.sh starts it:
# every commit is flushed to disk before it is reported, and the cluster keeps
# its data in the run folder, whose path holds a blank. Started a second time
# on the same folder, after its server was killed hard (as in a crash), it has
# the row the first start committed, with the same password and without a
# second copy of the demonstration settings; so after a stop, and after the
# run folder was moved. A first start cut off before the demonstration
# settings were in is made again whole, and what it made is kept; the start
# script of the cluster refuses a folder that exists and leaves what is in it.
# A link run/database to a folder of the user's that holds no finished
# database is refused and left as it is. A cluster's port lies outside the
# range of outgoing connections, whatever that range. The cleanup of these
# tests stops the servers it finds and leaves nothing behind.
set -euo pipefail
source "$(dirname "$0")/run-folders.sh"

run="$work/a blank/run"
run_folder "$run"
"$top/scripts/run-database.sh" "$run" >/dev/null
for setting in fsync synchronous_commit full_page_writes; do
  expect "$setting" "$(sql "$run" "show $setting")" on
done
settings=$(sql "$run" "select count(*) from tbinitialisatie")
password=$(pg "$run" TAVA_PG_PASSWORD)
port=$(pg "$run" TAVA_PG_PORT)
sql "$run" "insert into tbinitialisatie (dvsectie, dvitem, dvstring) values ('Proef', 'Bewaard', 'voor de crash')" >/dev/null
row() { sql "$1" "select dvstring from tbinitialisatie where dvsectie = 'Proef'"; }

# A crash: the server and all its processes end at once, without a checkpoint.
pid=$(head -n 1 "$run/database/data/postmaster.pid")
pkill -KILL -P "$pid" || true
kill -KILL "$pid"
while kill -0 "$pid" 2>/dev/null; do sleep 0.1; done

"$top/scripts/run-database.sh" "$run" >/dev/null
expect "the row after the crash" "$(row "$run")" "voor de crash"
expect "settings rows" "$(sql "$run" "select count(*) from tbinitialisatie")" "$((settings + 1))"
expect "password" "$(pg "$run" TAVA_PG_PASSWORD)" "$password"
expect "port" "$(pg "$run" TAVA_PG_PORT)" "$port"

# Stopped, the cluster stays; started again, it still has the row.
"$top/scripts/run-database.sh" --stop "$run" >/dev/null
expect "cluster kept after a stop" "$(test -f "$run/database/data/PG_VERSION" && echo yes)" yes
"$top/scripts/run-database.sh" "$run" >/dev/null
expect "the row after a stop" "$(row "$run")" "voor de crash"

# Moved while stopped, the run folder starts where it is now, with its row,
# and its socket there.
"$top/scripts/run-database.sh" --stop "$run" >/dev/null
mv "$work/a blank" "$work/moved"
run="$work/moved/run"
run_folder "$run"
"$top/scripts/run-database.sh" "$run" >/dev/null
expect "the row after a move" "$(row "$run")" "voor de crash"
expect "the socket's folder after a move" "$(pg "$run" TAVA_PG_SOCKET_DIR)" "$run/database"
expect "the socket after a move" "$(test -S "$run/database/.s.PGSQL.$port" && echo there)" there

# A first start cut off after its cluster was made, before the demonstration
# settings were in: the next start makes the database again whole, and keeps
# what the cut-off start made.
cut="$work/cut/run"
run_folder "$cut"
mkdir -p "$cut"
TAVA_PG_BASE="$cut/database" TAVA_PG_DURABLE=1 "$top/scripts/pg-start.sh" "$cut/pg-cluster.env" >/dev/null
"$top/scripts/run-database.sh" "$cut" >/dev/null
expect "settings rows after a cut-off first start" "$(sql "$cut" "select count(*) from tbinitialisatie")" "$settings"
expect "the first start finished" "$(test -f "$cut/database/cluster.env" && echo yes)" yes
kept=$(find "$cut" -maxdepth 2 -path "$cut/database.unfinished-*/data" -printf '%h\n')
expect "the cut-off start's cluster kept" "$(test -f "$kept/data/PG_VERSION" && echo yes)" yes
expect "the cut-off start's server stopped" "$(test -f "$kept/data/postmaster.pid" && echo running || echo stopped)" stopped

# The cluster's start script never takes a folder that exists: it stops, and
# what is there stays as it was.
mkdir "$work/mine" "$work/empty"
echo mine >"$work/mine/file"
ln -s "$work/mine" "$work/link"
for taken in "$work/mine" "$work/empty" "$work/link"; do
  listing=$(ls -la "$taken/" | tr '\n' ' ')
  started=started
  TAVA_PG_BASE=$taken "$top/scripts/pg-start.sh" "$work/taken.env" >/dev/null 2>&1 || started=refused
  expect "pg-start on ${taken##*/}" "$started" refused
  expect "what ${taken##*/} holds" "$(ls -la "$taken/" | tr '\n' ' ')" "$listing"
  expect "the state file of ${taken##*/}" "$(test -e "$work/taken.env" && echo written || echo none)" none
  if [ "$started" = started ]; then
    server=(); [ "$(id -u)" -ne 0 ] || server=(runuser -u postgres --)
    (cd / && "${server[@]}" "$(sed -n 's/^TAVA_PG_BINDIR=//p' "$work/taken.env")/pg_ctl" -D "$taken/data" stop -m immediate) || true
    rm -f "$work/taken.env"
  fi
done
expect "the file in mine" "$(cat "$work/mine/file")" mine

# A link run/database to a folder of the user's that holds no finished
# database: a cluster of theirs that runs (made without the run command), or
# nothing. The start stops; the link, the folder and its server stay as they
# were, and nothing is made beside the link.
theirs="$work/theirs"
TAVA_PG_BASE=$theirs "$top/scripts/pg-start.sh" "$work/theirs.env" >/dev/null
theirs_pid=$(head -n 1 "$theirs/data/postmaster.pid")
mkdir "$work/nothing"
for target in "$theirs" "$work/nothing"; do
  linked="$work/linked-${target##*/}/run"
  run_folder "$linked"
  mkdir -p "$linked"
  ln -s "$target" "$linked/database"
  listing=$(ls -A "$target" | tr '\n' ' ')
  started=started
  "$top/scripts/run-database.sh" "$linked" >/dev/null 2>&1 || started=refused
  expect "a link to ${target##*/}" "$started" refused
  expect "where the link to ${target##*/} points" "$(readlink "$linked/database")" "$target"
  expect "what ${target##*/} holds" "$(ls -A "$target" | tr '\n' ' ')" "$listing"
  expect "the run folder that links to ${target##*/}" "$(ls -A "$linked" | tr '\n' ' ')" "database "
done
expect "the server in theirs" "$(runs "$theirs_pid")" running

# A cluster's port, chosen many times for each range of outgoing connections
# (the usual one, ranges that start at 21000 or just above it, end at 65535 or
# just below it, and leave a single port on either side): outside the range,
# from 1024 to 65535. A range over every port from 1024 up leaves no choice
# outside it: the port is one from 20000 to 59999.
source "$top/scripts/pg-port.sh"
for range in "32768 60999" "21000 60999" "21001 60999" "20000 65535" "1025 65535" "32768 65534" "1024 65534" \
  "1024 65535" "1 65535"; do
  for _ in $(seq 3000); do random_port "$range"; done >"$work/ports"
  expect "a port chosen for the range $range" "$(awk -v range="$range" '
    BEGIN { split(range, r, " "); every = r[1] <= 1024 && r[2] >= 65535; wrong = "none wrong" }
    { right = every ? $1 >= 20000 && $1 <= 59999 : ($1 < r[1] || $1 > r[2]) && $1 >= 1024 && $1 <= 65535 }
    !right { wrong = $1; exit }
    END { print wrong }' "$work/ports")" "none wrong"
done

expect_cleanup 0755
exit "$failed"
