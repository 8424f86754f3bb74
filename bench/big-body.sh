#!/usr/bin/env bash
# The memory of large bodies and large replies through the installed
# tavaserver with the real module and a database.
#
# Bodies: a message of 5 MB (an internal message with an unknown action and a
# long text, which the worker reads whole and answers with a fault) posted
# alone, then by 32 clients at once. The text is one line (which the reader
# refuses once it passes its buffer, after reading it), or lines of LINE
# characters (which it reads whole into the tree).
#
# Replies: a change of a case (actie W, for a permit that the sample
# notification stores first) posted by 32 clients at once, every module place
# of the module; a loopback stand-in of the case system answers each, once all
# 32 wait on it, with a Bv02 in UTF-8 of REPLY bytes (by default the largest
# reply the outbound link takes in: TAVA_LINK_MAX_REPLY, else 1048576), padded
# with lines of 76 characters.
#
# Reports for each the peak resident size of tavaserver, the answers by HTTP
# status (000: no answer), and the resident size at start, right after the
# burst and 10 seconds later. The goals: every post answered, the peak of
# bodies and that of replies together at most 2 GiB, and back within 64 MB of
# the start.
# Usage: bench/big-body.sh [BUILD_DIR] [MEGABYTES] [CLIENTS] [LINE] [REPLY]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$top/build}
megabytes=${2:-5}
clients=${3:-32}
line=${4:-0}
reply_bytes=${5:-${TAVA_LINK_MAX_REPLY:-1048576}}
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
post() { curl -s -o "$1" -w "%{$2}\n" -H 'Content-Type: text/xml' --data-binary @"$3" "$url"; }
status() { awk -v k="$1:" '$1 == k {printf "%.1f", $2 / 1024}' "/proc/$server_pid/status"; }  # MB
reset_peak() { echo 5 > "/proc/$server_pid/clear_refs" 2>/dev/null || true; }

# Posts the file by N clients at once and waits for their answers; sets
# burst_s, burst_peak, after_rss, later_rss (10 s later), answered (those
# whose answer holds the code) and statuses.
burst() {  # file clients code
  local i
  rm -f "$work"/burst-*
  reset_peak
  local begin; begin=$(date +%s.%N)
  for i in $(seq "$2"); do post "$work/burst-$i.out" http_code "$1" > "$work/burst-$i.status" & done
  wait $(jobs -p | grep -v "^\($server_pid\|${standin_pid:-0}\)$") 2>/dev/null || true
  burst_s=$(awk -v s="$begin" -v e="$(date +%s.%N)" 'BEGIN {printf "%.2f", e - s}')
  after_rss=$(status VmRSS)
  burst_peak=$(status VmHWM)
  sleep 10
  later_rss=$(status VmRSS)
  answered=$(grep -l "<stuf:berichtcode>$3</stuf:berichtcode>" "$work"/burst-*.out 2>/dev/null | wc -l)
  statuses=$(cat "$work"/burst-*.status | sort | uniq -c | awk '{printf "%s%s x %s", (NR > 1 ? ", " : ""), $2, $1}')
}

post "$work/warm.out" http_code "$body" > /dev/null  # the first request sets up the module
grep -q "<stuf:berichtcode>Fo02</stuf:berichtcode>" "$work/warm.out" || { echo "big-body: no answer" >&2; exit 1; }
sleep 0.5
start_rss=$(status VmRSS)
reset_peak
single_s=$(for _ in 1 2 3; do post /dev/null time_total "$body"; done | sort -g | sed -n 2p)
single_peak=$(status VmHWM)
burst "$body" "$clients" Fo02
body_peak=$burst_peak

echo "${megabytes} MB bodies through tavaserver (real module, database, log off; $([ "$line" -gt 0 ] && echo "lines of $line" || echo "one line"))"
echo "  one post (median of 3):        ${single_s} s, peak resident ${single_peak} MB (start ${start_rss} MB)"
echo "  $clients posts at once:           ${burst_s} s, $answered answered with Fo02, peak resident ${burst_peak} MB"
echo "  answers by HTTP status:        $statuses"
echo "  resident: start ${start_rss} MB, after the burst ${after_rss} MB, 10 s later ${later_rss} MB"
awk -v s="$start_rss" -v l="$later_rss" -v m="$megabytes" -v p="$single_peak" 'BEGIN {
  printf "  back within %.0f MB of start (goal 64); one request peaks at ~%.1f times its body\n", l - s, (p - s) / m }'

# The replies. The permit of the sample notification is the case that
# changes; the stand-in takes the place of the case system.
post "$work/sample.out" http_code "$top/samples/zakLk02-omgevingsvergunning.xml" > /dev/null
grep -q "Bv02" "$work/sample.out" || { echo "big-body: the sample notification was not stored" >&2; exit 1; }
key=$(psql_run -d lumo -At -c "select max(dnkey) from tbomgvergunning")
printf '<bericht><document><actie>W</actie><module>W</module><sleutel>%s</sleutel></document></bericht>' "$key" \
  > "$work/change.xml"
python3 - "$reply_bytes" "$work/standin.port" <<'PY' &
import http.server, sys, threading
size, port_file = int(sys.argv[1]), sys.argv[2]
head = ('<?xml version="1.0" encoding="UTF-8"?><soapenv:Envelope xmlns:soapenv="http://schemas.xmlsoap.org/soap/envelope/">'
        '<soapenv:Body><ZKN:Bv02Bericht xmlns:ZKN="http://www.egem.nl/StUF/sector/zkn/0310" '
        'xmlns:StUF="http://www.egem.nl/StUF/StUF0301"><ZKN:stuurgegevens><StUF:berichtcode>Bv02</StUF:berichtcode>'
        '</ZKN:stuurgegevens><ZKN:toelichting>\r\n').encode()
tail = '</ZKN:toelichting></ZKN:Bv02Bericht></soapenv:Body></soapenv:Envelope>'.encode()
line = b"x" * 74 + b"\r\n"
pad = size - len(head) - len(tail)
reply = head + line * (pad // len(line)) + b"x" * (pad % len(line)) + tail
assert len(reply) == size, "the reply cannot be that small"
# The answers go out once every place waits on one (or after 30 s).
waiting = threading.Barrier(32, timeout=30)
class Standin(http.server.BaseHTTPRequestHandler):
    def do_POST(self):
        self.rfile.read(int(self.headers.get("Content-Length", 0)))
        try:
            waiting.wait()
        except threading.BrokenBarrierError:
            pass
        self.send_response(200)
        self.send_header("Content-Type", "text/xml; charset=utf-8")
        self.send_header("Content-Length", str(len(reply)))
        self.end_headers()
        self.wfile.write(reply)
    def log_message(self, *args):
        pass
server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Standin)
open(port_file, "w").write(str(server.server_address[1]))
server.serve_forever()
PY
standin_pid=$!
trap 'kill "$standin_pid" 2>/dev/null || true; served_stop' EXIT
for _ in $(seq 100); do [ -s "$work/standin.port" ] && break; sleep 0.05; done
psql_run -d lumo -c "update tbinitialisatie set dvstring = 'http://127.0.0.1:$(cat "$work/standin.port")/zaak'
  where dvsectie = 'Koppeling ZAAK' and dvitem = 'Ontvangstadres';
  update tbinitialisatie set d1logic = 'F' where dvsectie = 'Koppeling ZAAK' and dvitem = 'SaveBericht'"
sleep 0.5
reply_start=$(status VmRSS)
burst "$work/change.xml" 32 Bv02
reply_peak=$burst_peak

echo "replies of $reply_bytes bytes (UTF-8, lines of 76) from a stand-in of the case system, to actie W"
echo "  32 posts at once:              ${burst_s} s, $answered answered with Bv02, peak resident ${burst_peak} MB"
echo "  answers by HTTP status:        $statuses"
echo "  resident: start ${reply_start} MB, after the burst ${after_rss} MB, 10 s later ${later_rss} MB"
awk -v s="$start_rss" -v r="$reply_start" -v l="$later_rss" -v b="$body_peak" -v p="$reply_peak" 'BEGIN {
  printf "  back within %.0f MB of start (goal 64)\n", l - r
  printf "  bodies and replies together: %.0f MB over the start of %.0f MB + %.0f MB = %.0f MB (goal at most 2048)\n",
    b - s, s, p - r, b + p - r }'
