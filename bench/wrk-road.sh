#!/usr/bin/env bash
# Load benchmark of the whole road of a request: an internal message with an
# unknown action posted to the installed tavaserver, which sets up a worker
# (configuration, a new database connection, the version read and the version
# row), answers with a fault and closes the connection. wrk drives it with 8
# connections on loopback, against a throwaway PostgreSQL; the time one
# request spends opening its database connection is measured beside it with
# the data-module benchmark on the same cluster.
# Usage: bench/wrk-road.sh [BUILD_DIR] [SECONDS] [CONNECTIONS]
source "$(dirname "$0")/road-common.sh"
road_start_server

cat > "$work/post.lua" <<'LUA'
wrk.method = "POST"
wrk.body = '<?xml version="1.0" encoding="ISO-8859-1"?><bericht><document><actie>X</actie></document></bericht>'
wrk.headers["Content-Type"] = "text/xml; charset=ISO-8859-1"
LUA
curl -sf -H 'Content-Type: text/xml' --data-binary @<(echo '<bericht><document><actie>X</actie></document></bericht>') "$url" \
  | grep -q "<stuf:berichtcode>Fo02</stuf:berichtcode>" || { echo "wrk-road: the service does not answer" >&2; exit 1; }
# One request at a time first: the time of one request alone (median of 15).
alone_ms=$(for _ in $(seq 15); do
  curl -s -o /dev/null -w '%{time_total}\n' -H 'Content-Type: text/xml' \
    --data-binary '<bericht><document><actie>X</actie></document></bericht>' "$url"
done | sort -g | awk '{a[NR] = $1 * 1000} END {printf "%.1f", a[int((NR + 1) / 2)]}')
out=$(wrk -t"$threads" -c"$connections" -d"${seconds}s" --latency -s "$work/post.lua" "$url")
rps=$(awk '/Requests\/sec/ {print $2}' <<<"$out")
latency=$(awk '/^ +Latency / {print $2; exit}' <<<"$out")

open_ms=$(road_open_ms 3)
echo "whole road of an unknown message, $connections connections, ${seconds}s, wrk threads $threads"
echo "  requests/s:                 $rps"
echo "  mean latency per request:   $latency"
echo "  one request alone:           ${alone_ms} ms"
echo "  opening the data module and its connection, alone: ${open_ms} ms"
awk -v a="$alone_ms" -v o="$open_ms" 'BEGIN {
  printf "  of one request alone, opening the connection takes ~%.0f%%; the rest (set-up, version read and row, answer) %.1f ms\n", 100 * o / a, a - o }'
