#!/usr/bin/env bash
# Load benchmark of the whole road of a request: an internal message with an
# unknown action posted to the installed tavaserver, which sets up a worker
# (configuration, a new database connection, the version read and the version
# row, the settings), answers with a fault and closes the connection. wrk
# drives it with 8 connections on loopback, against a throwaway PostgreSQL.
#
# One request alone is split into the connection, the statements and the
# rest. The baseline, measured in the same run on the same cluster
# (RoadBaseline): the road's statements replayed with plain libpq on a fresh
# connection of their own, and the connection itself timed apart, as the
# data module makes it and without libpq's encryption probes.
# Usage: bench/wrk-road.sh [BUILD_DIR] [SECONDS] [CONNECTIONS] [BASELINE_BUILD_DIR]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$top/build}
seconds=${2:-10}
connections=${3:-8}
baseline=${4:-$build}/bench/RoadBaseline
threads=$(( $(nproc) < 4 ? $(nproc) : 4 ))
source "$top/bench/served.sh"
served_start "$build"

message='<?xml version="1.0" encoding="ISO-8859-1"?><bericht><document><actie>X</actie></document></bericht>'
cat > "$work/post.lua" <<LUA
wrk.method = "POST"
wrk.body = '$message'
wrk.headers["Content-Type"] = "text/xml; charset=ISO-8859-1"
LUA
curl -sf -H 'Content-Type: text/xml' --data-binary "$message" "$url" \
  | grep -q "<stuf:berichtcode>Fo02</stuf:berichtcode>" || { echo "wrk-road: the service does not answer" >&2; exit 1; }
# One request at a time, each followed by one round of the baseline, so that
# both see the same machine; the medians of 31 count.
rounds="$work/rounds.txt"
for _ in $(seq 31); do
  alone=$(curl -s -o /dev/null -w '%{time_total}' -H 'Content-Type: text/xml' --data-binary "$message" "$url")
  base=$("$baseline" 127.0.0.1 "$(pg TAVA_PG_PORT)" lumo "$(pg TAVA_PG_USER)" 1)
  echo "$alone $(awk '{printf "%s ", $2}' <<<"$base")" >> "$rounds"
done
median() { awk -v c="$1" '{print $c}' "$rounds" | sort -g | awk '{a[NR] = $1} END {print a[int((NR + 1) / 2)]}'; }
alone_ms=$(awk -v s="$(median 1)" 'BEGIN {printf "%.2f", s * 1000}')
connect_ms=$(median 2)
bare_ms=$(median 3)
statements_ms=$(median 4)
out=$(wrk -t"$threads" -c"$connections" -d"${seconds}s" --latency -s "$work/post.lua" "$url")
rps=$(awk '/Requests\/sec/ {print $2}' <<<"$out")
latency=$(awk '/^ +Latency / {print $2; exit}' <<<"$out")

echo "whole road of an unknown message, $connections connections, ${seconds}s, wrk threads $threads"
echo "  requests/s:                 $rps"
echo "  mean latency per request:   $latency"
echo "  one request alone:          ${alone_ms} ms"
awk -v a="$alone_ms" -v c="$connect_ms" -v b="$bare_ms" -v s="$statements_ms" 'BEGIN {
  road = a - c
  printf "  split of one request: connection %.2f ms, statements (baseline) %.2f ms, the rest %.2f ms\n", c, s, road - s
  printf "  beyond the connection: %.2f ms = %.2f x the baseline (goal at most 1.3)\n", road, road / s
  printf "  the connection without the encryption probes (sslmode, gssencmode disable): %.2f ms\n", b }'
