# Sourced by the scripts that start a cluster. A cluster's port lies outside
# the range from which the system hands out the local ports of outgoing
# connections (/proc/sys/net/ipv4/ip_local_port_range): any program's
# connection may hold a port of that range for a while, and a cluster whose
# port it holds cannot start. outgoing_range gives that range ("LOW HIGH");
# outgoing_port PORT says whether PORT lies in it; random_port [RANGE] gives a
# port outside RANGE ("LOW HIGH", the system's range when none is given), from
# 20000 up to the range's start (from 1024 up where the range starts at 21000
# or lower) or above its end.
outgoing_range() {
  local low=32768 high=60999
  [ ! -r /proc/sys/net/ipv4/ip_local_port_range ] || read -r low high </proc/sys/net/ipv4/ip_local_port_range
  echo "$low $high"
}
outgoing_port() {
  local low high
  read -r low high <<<"$(outgoing_range)"
  [ "$1" -ge "$low" ] && [ "$1" -le "$high" ]
}
random_port() {
  local low high from=20000 below above n
  read -r low high <<<"${1:-$(outgoing_range)}"
  [ "$low" -gt 21000 ] || from=1024
  below=$((low > from ? low - from : 0))
  above=$((high < 65535 ? 65535 - high : 0))
  # A range over every port from 1024 up leaves no choice outside it: the
  # port is one from 20000 to 59999, which the start tries as it tries any.
  if [ $((below + above)) -eq 0 ]; then
    echo $((20000 + (RANDOM * 32768 + RANDOM) % 40000))
    return
  fi
  n=$(((RANDOM * 32768 + RANDOM) % (below + above)))
  if [ "$n" -lt "$below" ]; then echo $((from + n)); else echo $((high + 1 + n - below)); fi
}
