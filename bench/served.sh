# Sourced by the load benchmarks: a throwaway PostgreSQL cluster with the
# application schema and the demonstration settings in database "lumo", the
# build installed into a temporary folder with a "TAVA.INI" for that
# database, and tavaserver started there on a free loopback port.
#
#   served_start BUILD_DIR [LOG_LEVEL]
#
# sets work (the temporary folder), state (the cluster's state file),
# server_pid, port and url (the service path), and exports PGPASSWORD;
# served_stop (run on exit) stops and removes it all. pg VAR reads a value
# of the cluster's state file, psql_run runs psql against the cluster.
served_top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
work=$(mktemp -d)
state="$work/pg.env"
server_pid=""
served_stop() {
  if [ -n "$server_pid" ]; then kill "$server_pid" 2>/dev/null || true; wait "$server_pid" 2>/dev/null || true; fi
  "$served_top/scripts/pg-stop.sh" "$state" >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap served_stop EXIT

pg() { sed -n "s/^$1=//p" "$state"; }
psql_run() { "$(pg TAVA_PG_BINDIR)/psql" -X -q -v ON_ERROR_STOP=1 -h 127.0.0.1 -p "$(pg TAVA_PG_PORT)" -U "$(pg TAVA_PG_USER)" "$@"; }

# The load benchmarks' arguments BUILD_DIR (this checkout's build when not
# given), SECONDS (10) and CONNECTIONS (8): sets build, seconds, connections
# and threads (wrk's threads, at most 4).
served_arguments() {
  build=${1:-$served_top/build}
  seconds=${2:-10}
  connections=${3:-8}
  threads=$(( $(nproc) < 4 ? $(nproc) : 4 ))
}

served_start() {
  local build=$1 level=${2:-0}
  TAVA_SCHEMA="$served_top/database/schema/application.sql" "$served_top/scripts/pg-start.sh" "$state" >/dev/null
  export PGPASSWORD; PGPASSWORD=$(pg TAVA_PG_PASSWORD)
  psql_run -d "$(pg TAVA_PG_TEMPLATE)" -c "create database lumo template $(pg TAVA_PG_TEMPLATE)" >/dev/null
  psql_run -d lumo -f "$served_top/database/schema/demo-settings.sql" >/dev/null

  cmake --install "$build" --prefix "$work/srv" >/dev/null
  mkdir -p "$work/srv/log"
  # The settings are written by the tool of this checkout's build, also when
  # an older build is measured.
  local ini_tool=$served_top/build/tests/support/tava-ini
  [ -x "$ini_tool" ] || ini_tool=$build/tests/support/tava-ini
  "$ini_tool" "$work/srv" --server ListenAddress=127.0.0.1 --server Port=0 \
    --log Level="$level" --log Bestand="$work/srv/log/tava.log" \
    --service Lm_RoreZUR_VSK --description Benchmark --dll Lm_RoreZUR_VSK.so --cluster "$state" --database lumo
  (cd "$work/srv" && exec ./tavaserver > "$work/server.out" 2>&1) &
  server_pid=$!
  for _ in $(seq 100); do grep -q "listening on" "$work/server.out" && break; sleep 0.05; done
  port=$(sed -n 's/.*listening on http:\/\/[^:]*:\([0-9]*\)\/.*/\1/p' "$work/server.out")
  url="http://127.0.0.1:$port/Lm_RoreZUR_VSK/soap/IVerwerkSynchroneKennisgevingService"
}

# psql as the cluster's superuser, over its socket.
served_as_super() {
  local run=(); [ "$(id -u)" -eq 0 ] && run=(runuser -u postgres --)
  "${run[@]}" "$(pg TAVA_PG_BINDIR)/psql" -X -q -v ON_ERROR_STOP=1 -h "$(pg TAVA_PG_SOCKET_DIR)" -p "$(pg TAVA_PG_PORT)" -U postgres -d postgres "$@"
}

# Runs the command (which posts one request) with every statement of the
# database logged, and writes those statements to $work/statements.sql with
# their parameters in place, for ReplayStatements.
served_capture_statements() {
  local log offset
  log="$(pg TAVA_PG_DIR)/server.log"
  served_as_super -c "alter database lumo set log_statement = 'all'"
  offset=$(stat -c %s "$log")
  "$@" >/dev/null
  sleep 0.3
  served_as_super -c "alter database lumo reset log_statement"
  tail -c +"$((offset + 1))" "$log" > "$work/statements.log"
  python3 - "$work/statements.log" "$work/statements.sql" <<'PY'
import re, sys
lines = open(sys.argv[1], encoding="utf-8", errors="replace").read().splitlines()
out = []
for i, line in enumerate(lines):
    m = re.search(r"LOG:  (?:statement|execute [^:]*): (.*)$", line)
    if not m:
        continue
    sql = m.group(1)
    if i + 1 < len(lines):
        d = re.search(r"DETAIL:  parameters: (.*)$", lines[i + 1])
        if d:
            params = dict(re.findall(r"\$(\d+) = ((?:'(?:[^']|'')*')|NULL)", d.group(1)))
            for n in sorted(params, key=int, reverse=True):
                sql = sql.replace("$" + n, params[n])
    out.append(sql)
open(sys.argv[2], "w", encoding="utf-8").write("\n".join(out) + "\n")
PY
}

# served_capture_statements, then the captured statements replayed once on a
# fresh connection (ReplayStatements): sets statements (their number) and
# failed (those that failed in the replay).
served_statements() {
  served_capture_statements "$@"
  read -r _ statements failed < <("$build/bench/ReplayStatements" 127.0.0.1 "$(pg TAVA_PG_PORT)" lumo \
    "$(pg TAVA_PG_USER)" "$PGPASSWORD" "$work/statements.sql" 1)
}

# wrk with $threads threads and $connections connections for $seconds
# seconds against url, the request made by the script $work/post.lua: sets
# rps, latency (the mean) and non2xx (empty when all answers were 2xx).
served_wrk() {
  local out
  out=$(wrk -t"$threads" -c"$connections" -d"${seconds}s" --latency -s "$work/post.lua" "$url")
  rps=$(awk '/Requests\/sec/ {print $2}' <<<"$out")
  latency=$(awk '/^ +Latency / {print $2; exit}' <<<"$out")
  non2xx=$(awk '/Non-2xx/ {print $NF}' <<<"$out")
}

# Each of N requests alone (the command posts one and passes the curl
# arguments it is given), followed by one round of both baselines on the same
# cluster: the connection as the data module makes it (RoadBaseline) and the
# captured statements on a fresh connection (ReplayStatements). Sets
# alone_ms, connect_ms, bare_ms (the connection without libpq's encryption
# probes) and replay_ms, the medians.
served_rounds() {
  local n=$1; shift
  local rounds="$work/rounds.txt" alone connect replay
  : > "$rounds"
  for _ in $(seq "$n"); do
    alone=$("$@" -o /dev/null -w '%{time_total}')
    connect=$("$build/bench/RoadBaseline" 127.0.0.1 "$(pg TAVA_PG_PORT)" lumo "$(pg TAVA_PG_USER)" 1 | awk '{printf "%s ", $2}')
    replay=$("$build/bench/ReplayStatements" 127.0.0.1 "$(pg TAVA_PG_PORT)" lumo "$(pg TAVA_PG_USER)" "$PGPASSWORD" \
      "$work/statements.sql" 1 | awk '{print $1}')
    echo "$alone $connect $replay" >> "$rounds"
  done
  served_median() { awk -v c="$1" '{print $c}' "$rounds" | sort -g | awk '{a[NR] = $1} END {print a[int((NR + 1) / 2)]}'; }
  alone_ms=$(awk -v s="$(served_median 1)" 'BEGIN {printf "%.2f", s * 1000}')
  connect_ms=$(served_median 2)
  bare_ms=$(served_median 3)
  replay_ms=$(served_median 4)
}

# The split of one request alone after served_rounds, and the goal's ratio.
served_split() {
  awk -v a="$alone_ms" -v c="$connect_ms" -v s="$replay_ms" 'BEGIN {
    road = a - c
    printf "  split of one request: connection %.2f ms (%.0f%%), statements (baseline) %.2f ms, the rest %.2f ms\n", c, 100 * c / a, s, road - s
    printf "  beyond the connection: %.2f ms = %.2f x the baseline (goal at most 1.3)\n", road, road / s }'
  echo "  the connection without libpq's encryption probes (sslmode, gssencmode disable): ${bare_ms} ms"
}
