# SPDX-License-Identifier: GPL-3.0-or-later
# Sourced by the benchmark scripts: best COMMAND... prints the shortest wall
# time, in seconds, of $runs runs of the command (its output discarded).
best() {
  local fastest=""
  for ((i = 0; i < runs; i++)); do
    local start end took
    start=$(date +%s.%N)
    "$@" >/dev/null 2>&1
    end=$(date +%s.%N)
    took=$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.6f", b - a }')
    if [[ -z $fastest ]] || awk -v t="$took" -v f="$fastest" 'BEGIN { exit !(t < f) }'; then fastest=$took; fi
  done
  echo "$fastest"
}
# best_cpu COMMAND... prints the shortest CPU time (user and system), in
# seconds, of $runs runs: on a loaded machine a steadier figure than the
# wall time of a program that does not wait.
best_cpu() {
  local fastest="" took TIMEFORMAT='%3U %3S'
  for ((i = 0; i < runs; i++)); do
    took=$( { time "$@" >/dev/null 2>&1; } 2>&1 | awk '{ printf "%.3f", $1 + $2 }')
    if [[ -z $fastest ]] || awk -v t="$took" -v f="$fastest" 'BEGIN { exit !(t < f) }'; then fastest=$took; fi
  done
  echo "$fastest"
}
