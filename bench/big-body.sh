#!/usr/bin/env bash
# Large bodies through the installed tavaserver with the real module and a
# database: a message of 5 MB (an internal message with an unknown action and
# a long text, which the worker reads whole and answers with a fault) posted
# alone, then by 32 clients at once. Reports the time of the single post, the
# peak resident size of tavaserver for each, the burst's answers by HTTP
# status (000: no answer), and the resident size at start, right after the
# burst and 10 seconds later. The goals: every post answered, the peak at
# most 2 GiB, and back within 64 MB of the start. The text is one line (which
# the reader refuses once it passes its buffer, after reading it), or lines
# of LINE characters (which it reads whole into the tree).
# Usage: bench/big-body.sh [BUILD_DIR] [MEGABYTES] [CLIENTS] [LINE]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$top/build}
megabytes=${2:-5}
clients=${3:-32}
line=${4:-0}
source "$top/bench/served.sh"
served_start "$build"

body="$work/body.xml"
{
  printf '<?xml version="1.0" encoding="ISO-8859-1"?><bericht><document><actie>X</actie><tekst>'
  if [ "$line" -gt 0 ]; then
    head -c $((megabytes * 1024 * 1024)) /dev/zero | tr '\0' 'x' | fold -w "$line"
  else
    head -c $((megabytes * 1024 * 1024)) /dev/zero | tr '\0' 'x'
  fi
  printf '</tekst></document></bericht>'
} > "$body"
post() { curl -s -o "$1" -w "%{$2}\n" -H 'Content-Type: text/xml' --data-binary @"$body" "$url"; }
status() { awk -v k="$1:" '$1 == k {printf "%.1f", $2 / 1024}' "/proc/$server_pid/status"; }  # MB
reset_peak() { echo 5 > "/proc/$server_pid/clear_refs" 2>/dev/null || true; }

post "$work/warm.out" http_code > /dev/null  # the first request sets up the module
grep -q "<stuf:berichtcode>Fo02</stuf:berichtcode>" "$work/warm.out" || { echo "big-body: no answer" >&2; exit 1; }
sleep 0.5
start_rss=$(status VmRSS)
reset_peak
single_s=$(for _ in 1 2 3; do post /dev/null time_total; done | sort -g | sed -n 2p)
single_peak=$(status VmHWM)

reset_peak
burst_start=$(date +%s.%N)
for i in $(seq "$clients"); do post "$work/burst-$i.out" http_code > "$work/burst-$i.status" & done
wait $(jobs -p | grep -v "^$server_pid$") 2>/dev/null || true
burst_s=$(awk -v s="$burst_start" -v e="$(date +%s.%N)" 'BEGIN {printf "%.2f", e - s}')
after_rss=$(status VmRSS)
burst_peak=$(status VmHWM)
sleep 10
later_rss=$(status VmRSS)
answered=$(grep -l "<stuf:berichtcode>Fo02</stuf:berichtcode>" "$work"/burst-*.out 2>/dev/null | wc -l)
statuses=$(cat "$work"/burst-*.status | sort | uniq -c | awk '{printf "%s%s x %s", (NR > 1 ? ", " : ""), $2, $1}')

echo "${megabytes} MB bodies through tavaserver (real module, database, log off; $([ "$line" -gt 0 ] && echo "lines of $line" || echo "one line"))"
echo "  one post (median of 3):        ${single_s} s, peak resident ${single_peak} MB (start ${start_rss} MB)"
echo "  $clients posts at once:           ${burst_s} s, $answered answered with Fo02, peak resident ${burst_peak} MB (goal at most 2048)"
echo "  answers by HTTP status:        $statuses"
echo "  resident: start ${start_rss} MB, after the burst ${after_rss} MB, 10 s later ${later_rss} MB"
awk -v s="$start_rss" -v l="$later_rss" -v m="$megabytes" -v p="$single_peak" 'BEGIN {
  printf "  back within %.0f MB of start (goal 64); one request peaks at ~%.1f times its body\n", l - s, (p - s) / m }'
