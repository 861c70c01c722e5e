#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Times whole runs on a film-length stream (2000 units of full-frame
# pictures): OstrelVobSub from ".sup" to VobSub and back, beside mkvextract
# taking the same VobSub out of a Matroska file that mkvmerge wrote.
# Usage: bench/vobsub_tools.sh [build folder, default build/release]
set -euo pipefail
cd "$(dirname "$0")/.."
here=$(pwd)
bin=$(realpath "${1:-build/release}")
units=2000
runs=5
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

"$bin/make_sample_sup" film.sup "$units" full

# best(command...): the shortest wall time of $runs runs, in seconds.
source "$here/bench/best_time.sh"

report() {
  awk -v what="$1" -v s="$2" -v n="$units" 'BEGIN { printf "%-42s %8.3f s  %8.0f units/s\n", what, s, n / s }'
}

report "OstrelVobSub film.sup -> film.idx/.sub" "$(best "$bin/OstrelVobSub" film.sup)"
mkdir back && cp film.idx film.sub back/
report "OstrelVobSub film.idx -> film.sup" "$(best "$bin/OstrelVobSub" back/film.idx)"
if command -v mkvmerge >/dev/null && command -v mkvextract >/dev/null; then
  mkvmerge -q -o film.mkv film.idx
  report "mkvextract film.mkv -> film.idx/.sub" "$(best mkvextract film.mkv tracks 0:extracted.idx)"
else
  echo "mkvmerge or mkvextract is not installed: no comparison"
fi
echo "(.sub of $(stat -c %s film.sub) bytes; best of $runs runs)"
