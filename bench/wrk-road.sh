#!/usr/bin/env bash
# Load benchmark of the whole road of a request: an internal message with an
# unknown action posted to the installed tavaserver, which sets up a worker
# (configuration, a new database connection, the version read and the version
# row, the settings), answers with a fault and closes the connection. wrk
# drives it with 8 connections on loopback, against a throwaway PostgreSQL.
#
# One request alone is split into the connection, the statements and the
# rest. The baselines, measured in the same run on the same cluster: the
# request's statements as the database logged them, replayed with plain
# libpq on a fresh connection of their own (ReplayStatements), and the
# connection timed apart as the data module makes it, with and without
# libpq's encryption probes (RoadBaseline).
# Usage: bench/wrk-road.sh [BUILD_DIR] [SECONDS] [CONNECTIONS]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
source "$top/bench/served.sh"
served_arguments "$@"
served_start "$build"

message='<?xml version="1.0" encoding="ISO-8859-1"?><bericht><document><actie>X</actie></document></bericht>'
cat > "$work/post.lua" <<LUA
wrk.method = "POST"
wrk.body = '$message'
wrk.headers["Content-Type"] = "text/xml; charset=ISO-8859-1"
LUA
curl -sf -H 'Content-Type: text/xml' --data-binary "$message" "$url" \
  | grep -q "<stuf:berichtcode>Fo02</stuf:berichtcode>" || { echo "wrk-road: the service does not answer" >&2; exit 1; }
# The statements of one request as the database logged them, then each of
# 31 requests alone followed by one round of both baselines.
post_one() { curl -s -H 'Content-Type: text/xml' --data-binary "$message" "$url" "$@"; }
served_capture_statements post_one -o /dev/null
served_rounds 31 post_one
served_wrk

echo "whole road of an unknown message, $connections connections, ${seconds}s, wrk threads $threads"
echo "  requests/s:                 $rps"
echo "  mean latency per request:   $latency"
echo "  one request alone:          ${alone_ms} ms"
served_split
