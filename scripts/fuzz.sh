#!/usr/bin/env bash
# Builds the fuzz targets with clang (preset "fuzz") and runs each in turn
# for the given number of seconds (default 60), one process at a time. The
# corpora grow outside the repository, in $OSTREL_FUZZ_HOME (default
# ~/.cache/ostrel-fuzz), starting from the seeds the build makes. One line per
# target: executions, executions per second, coverage, findings. A finding
# (crash, sanitizer report, leak, time-out, too much memory) is printed with
# its input and makes the exit status 1.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-60}
home=${OSTREL_FUZZ_HOME:-${XDG_CACHE_HOME:-$HOME/.cache}/ostrel-fuzz}
# No input may make a target hold much more than its pictures: the
# process's whole resident size, sanitizers included, and any one
# allocation are bounded.
rss_limit_mb=${OSTREL_FUZZ_RSS_MB:-256}
malloc_limit_mb=${OSTREL_FUZZ_MALLOC_MB:-64}
timeout_s=${OSTREL_FUZZ_TIMEOUT:-10}
shown_bytes=4096

# The build's output is shown only when it fails.
if ! built=$(cmake --preset fuzz 2>&1 && cmake --build --preset fuzz 2>&1); then
  echo "$built"
  exit 1
fi

export ASAN_OPTIONS=${ASAN_OPTIONS:-quarantine_size_mb=16:detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1}
mkdir -p "$home"

# The value after the last "<key>: " in the log, or "-".
last_value() {
  grep -o "$1: *[0-9]*" "$2" | tail -n 1 | sed 's/.*: //' || true
}

status=0
listed=$(mktemp)
trap 'rm -f "$listed"' EXIT
printf '%-22s %12s %8s %6s %8s %8s %8s\n' target executions exec/s cov features peak-MB findings
while IFS=$'\t' read -r name binary seeds dict max_len; do
  corpus=$home/corpus/$name
  findings=$home/findings/$name
  mkdir -p "$corpus" "$findings"
  log=$home/$name.log
  find "$findings" -type f | sort >"$listed"
  args=(-max_total_time="$seconds" -rss_limit_mb="$rss_limit_mb" -malloc_limit_mb="$malloc_limit_mb"
        -timeout="$timeout_s" -max_len="$max_len" -print_final_stats=1
        -artifact_prefix="$findings/")
  [[ $dict != - ]] && args+=(-dict="$dict")
  "$binary" "${args[@]}" "$corpus" "$seeds" >"$log" 2>&1 || true
  runs=$(last_value stat::number_of_executed_units "$log")
  speed=$(last_value stat::average_exec_per_sec "$log")
  peak=$(last_value stat::peak_rss_mb "$log")
  cov=$(last_value cov "$log")
  features=$(last_value ft "$log")
  mapfile -t new < <(find "$findings" -type f | sort | comm -13 "$listed" -)
  printf '%-22s %12s %8s %6s %8s %8s %8s\n' "$name" "${runs:--}" "${speed:--}" "${cov:--}" "${features:--}" \
    "${peak:--}" "${#new[@]}"
  if (( ${#new[@]} > 0 )); then
    status=1
    echo "---- $name: the fuzzer's report (all of it in $log)"
    grep -E -A40 '^==[0-9]+==|runtime error|property failed|ERROR: libFuzzer' "$log" | head -n 60 || true
    for input in "${new[@]}"; do
      echo "---- input $input ($(stat -c %s "$input") bytes; at most the first $shown_bytes shown)"
      head -c "$shown_bytes" "$input" | od -A d -t x1z -v
    done
  fi
done <build/fuzz/fuzz/targets.tsv
exit $status
