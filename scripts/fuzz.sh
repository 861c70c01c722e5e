#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the fuzz targets with clang (preset "fuzz", or the one named in
# $OSTREL_FUZZ_PRESET: "sanitize" also builds them) and runs each for the
# given number of seconds (default 60), as many at a time as the machine
# has cores (or $OSTREL_FUZZ_JOBS), or, with "-runs N", for N executions
# each. Naming targets runs only those. The corpora grow outside the
# repository, in $OSTREL_FUZZ_HOME (default ~/.cache/ostrel-fuzz), starting
# from the seeds the build makes. One line per target, in the order of the
# list: executions, executions per second, coverage, findings. A finding
# (crash, sanitizer report, leak, time-out, too much memory) is printed with
# its input and makes the exit status 1.
set -euo pipefail
cd "$(dirname "$0")/.."

usage="usage: scripts/fuzz.sh [-runs N] [seconds] [target ...]"
runs_wanted=0
if [[ ${1:-} == -runs ]]; then
  [[ ${2:-} =~ ^[0-9]+$ ]] || { echo "$usage" >&2; exit 2; }
  runs_wanted=$2
  shift 2
fi
seconds=60
if [[ ${1:-} =~ ^[0-9]+$ ]]; then
  seconds=$1
  shift
fi
(( runs_wanted > 0 )) && seconds=0
wanted=("$@")
home=${OSTREL_FUZZ_HOME:-${XDG_CACHE_HOME:-$HOME/.cache}/ostrel-fuzz}
# No input may make a target hold much more than its pictures: the
# process's whole resident size, sanitizers included, and any one
# allocation are bounded.
rss_limit_mb=${OSTREL_FUZZ_RSS_MB:-256}
malloc_limit_mb=${OSTREL_FUZZ_MALLOC_MB:-64}
timeout_s=${OSTREL_FUZZ_TIMEOUT:-10}
# Targets that run side by side, one a core.
parallel=${OSTREL_FUZZ_JOBS:-$(nproc)}
(( parallel >= 1 )) || parallel=1
shown_bytes=4096

# The build's output is shown only when it fails.
preset=${OSTREL_FUZZ_PRESET:-fuzz}
targets=build/$preset/fuzz/targets.tsv
if ! built=$(cmake --preset "$preset" 2>&1 && cmake --build --preset "$preset" --target ostrel_fuzz 2>&1); then
  echo "$built"
  exit 1
fi

export ASAN_OPTIONS=${ASAN_OPTIONS:-quarantine_size_mb=16:detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1}
mkdir -p "$home"

# The value after the last "<key>: " in the log, or nothing.
last_value() {
  grep -o "$1: *[0-9]*" "$2" | tail -n 1 | sed 's/.*: //' || true
}

# The executions of a run: libFuzzer's final count, or, when the run ended
# on a finding before it printed one, the last "#N" status line's.
executions() {
  local counted
  counted=$(last_value stat::number_of_executed_units "$1")
  [[ -n $counted ]] || counted=$(grep -o '^#[0-9]*' "$1" | tail -n 1 | tr -d '#' || true)
  echo "$counted"
}

# True when no targets were named or `$1` is one of them.
is_wanted() {
  (( ${#wanted[@]} == 0 )) && return 0
  local name
  for name in "${wanted[@]}"; do [[ $name == "$1" ]] && return 0; done
  return 1
}

# Runs one target and leaves in $work/<name>.out its line of the table
# and, after a finding, the fuzzer's report and the inputs; <name>.found
# holds the number of findings. Started in the background.
run_target() {
  local name=$1 binary=$2 seeds=$3 dict=$4 max_len=$5
  local corpus=$home/corpus/$name findings=$home/findings/$name log=$home/$name.log
  local out=$work/$name.out listed=$work/$name.listed
  mkdir -p "$corpus" "$findings"
  find "$findings" -type f | sort >"$listed"
  local args=(-max_total_time="$seconds" -runs="$(( runs_wanted > 0 ? runs_wanted : -1 ))" -rss_limit_mb="$rss_limit_mb" -malloc_limit_mb="$malloc_limit_mb"
        -timeout="$timeout_s" -max_len="$max_len" -print_final_stats=1
        -artifact_prefix="$findings/")
  [[ $dict != - ]] && args+=(-dict="$dict")
  local started ended runs speed peak cov features input new
  started=$(date +%s.%N)
  "$binary" "${args[@]}" "$corpus" "$seeds" >"$log" 2>&1 || true
  ended=$(date +%s.%N)
  runs=$(executions "$log")
  # Over the whole run, corpus loading included; libFuzzer's own figure
  # rounds down to whole seconds and reads 0 for short runs.
  speed=$(awk -v n="${runs:-0}" -v a="$started" -v b="$ended" 'BEGIN { printf "%.0f", n / (b - a) }')
  peak=$(last_value stat::peak_rss_mb "$log")
  cov=$(last_value cov "$log")
  features=$(last_value ft "$log")
  mapfile -t new < <(find "$findings" -type f | sort | comm -13 "$listed" -)
  {
    printf '%-22s %12s %8s %6s %8s %8s %8s\n' "$name" "${runs:--}" "${speed:--}" "${cov:--}" "${features:--}" \
      "${peak:--}" "${#new[@]}"
    if (( ${#new[@]} > 0 )); then
      echo "---- $name: the fuzzer's report (all of it in $log)"
      grep -E -A40 '^==[0-9]+==|runtime error|property failed|ERROR: libFuzzer' "$log" | head -n 60 || true
      for input in "${new[@]}"; do
        echo "---- input $input ($(stat -c %s "$input") bytes; at most the first $shown_bytes shown)"
        head -c "$shown_bytes" "$input" | od -A d -t x1z -v
      done
    fi
  } >"$out.part"
  echo "${#new[@]}" >"$work/$name.found"
  mv "$out.part" "$out"
}

# Prints, in the table's order, the results of the targets that have ended
# with no unfinished target before them. With "all", every target has ended:
# one that left no result (its run itself failed) counts as a finding.
shown=0
show_ended() {
  local name
  while (( shown < ${#started_names[@]} )); do
    name=${started_names[shown]}
    if [[ -f $work/$name.out ]]; then
      cat "$work/$name.out"
      if (( $(cat "$work/$name.found") > 0 )); then status=1; fi
    elif [[ ${1:-} == all ]]; then
      echo "---- $name: the run left no result (its log: $home/$name.log)"
      status=1
    else
      return 0
    fi
    shown=$(( shown + 1 ))
  done
}

status=0
work=$(mktemp -d)
trap 'kill $(jobs -pr) 2>/dev/null || true; rm -rf "$work"' EXIT
printf '%-22s %12s %8s %6s %8s %8s %8s\n' target executions exec/s cov features peak-MB findings
started_names=()
while IFS=$'\t' read -r name binary seeds dict max_len; do
  is_wanted "$name" || continue
  while (( $(jobs -pr | wc -l) >= parallel )); do
    wait -n || true
    show_ended
  done
  run_target "$name" "$binary" "$seeds" "$dict" "$max_len" </dev/null &
  started_names+=("$name")
done <"$targets"
while (( $(jobs -pr | wc -l) > 0 )); do
  wait -n || true
  show_ended
done
wait
show_ended all
for name in "${wanted[@]}"; do
  if ! cut -f1 "$targets" | grep -qx -- "$name"; then
    echo "scripts/fuzz.sh: no target named $name" >&2
    status=2
  fi
done
exit $status
