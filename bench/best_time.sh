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
