#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Times the reading of a film's PGS stream: OstrelDecode making its text of
# a 1080p ".sup" of 1500 display sets (750 two-line subtitles, each shown
# and cleared), beside ffprobe decoding every display set of the same file
# (-show_frames). The stream is drawn by make_pgs_sup in DejaVu Sans.
# Usage: bench/pgs_reading.sh [build folder, default build/release]
set -euo pipefail
cd "$(dirname "$0")/.."
here=$(pwd)
bin=$(realpath "${1:-build/release}")
subtitles=750
runs=5
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

# Two lines of changing words, 4 s apart, each shown for 3 s.
awk -v n="$subtitles" 'BEGIN {
  split("the of and to in is was that for on with as his they at be this from have or", w, " ")
  for (i = 0; i < n; i++) {
    a = ""; b = ""
    for (k = 0; k < 6; k++) { a = a (k ? " " : "") w[(i * 7 + k * 3) % 20 + 1]; b = b (k ? " " : "") w[(i * 5 + k * 11) % 20 + 1] }
    printf "{%d}{%d}Line %d: %s|and %s.\n", i * 100 + 25, i * 100 + 100, i + 1, a, b
  }
}' >source.txt
"$bin/tests/make_pgs_sup" source.txt film.sup "DejaVu Sans"

# best(command...): the shortest wall time of $runs runs, in seconds.
source "$here/bench/best_time.sh"

report() {
  awk -v what="$1" -v s="$2" -v cpu="$3" -v n="$4" \
    'BEGIN { printf "%-40s %7.3f s (CPU %.3f s)  %6.0f sets/s\n", what, s, cpu, n / s }'
}

cat film.sup >/dev/null  # into the page cache
sets=$(grep -c '^\[SUBTITLE\]' < <(ffprobe -v quiet -show_frames film.sup) || true)
# Each run names an output of its own (one already there is kept, not replaced).
mkdir ours
n=0
decode() { n=$((n + 1)); "$bin/OstrelDecode" -o:"ours/$BASHPID.$n.txt" film.sup; }
ours=$(best decode) ours_cpu=$(best_cpu decode)
"$bin/OstrelDecode" -o:film.txt film.sup >/dev/null 2>&1
[[ -s film.txt ]] || { echo "OstrelDecode wrote no text"; exit 1; }
report "OstrelDecode film.sup -> film.txt" "$ours" "$ours_cpu" "$sets"
if command -v ffprobe >/dev/null; then
  theirs=$(best ffprobe -v quiet -show_frames film.sup) theirs_cpu=$(best_cpu ffprobe -v quiet -show_frames film.sup)
  report "ffprobe -show_frames film.sup" "$theirs" "$theirs_cpu" "$sets"
  awk -v a="$ours" -v b="$theirs" -v ac="$ours_cpu" -v bc="$theirs_cpu" \
    'BEGIN { printf "OstrelDecode takes %.2fx the wall time of ffprobe (CPU: %.2fx)\n", a / b, ac / bc }'
else
  echo "ffprobe is not installed: no comparison"
fi
echo "(.sup of $(stat -c %s film.sup) bytes, $sets display sets; best of $runs runs, wall and CPU time apart)"
