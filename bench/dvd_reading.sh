#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Times the reading of a disc's subtitle streams out of its VOB data from
# the page cache: OstrelVobSub -sup on the disc (every title's streams to
# ".sup" files) beside ffmpeg copying the subtitle streams of the same VOB
# and cat reading its bytes, each in MB/s of VOB read. The disc is made by
# the tests' disc script with a long first VOB at a high video bit rate.
# Usage: bench/dvd_reading.sh [build folder, default build/release] [seconds, default 240] [bit rate, default 7000k]
set -euo pipefail
cd "$(dirname "$0")/.."
here=$(pwd)
bin=$(realpath "${1:-build/release}")
seconds=${2:-240}
bitrate=${3:-7000k}
runs=5
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

mkdir fonts
ln -s /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf fonts/
OSTREL_DISC_SECONDS=$seconds OSTREL_DISC_BITRATE=$bitrate \
  bash "$here/tests/support/make_test_disc.sh" "$work/disc" "$work/fonts" >make.log 2>&1 ||
  { cat make.log; exit 1; }
disc=$work/disc/DISC
vob=$disc/VIDEO_TS/VTS_01_1.VOB
vob_bytes=$(stat -c %s "$vob")
all_bytes=$(cat "$disc"/VIDEO_TS/*.VOB | wc -c)

# best(command...): the shortest wall time of $runs runs, in seconds.
source "$here/bench/best_time.sh"

report() {
  awk -v what="$1" -v s="$2" -v b="$3" 'BEGIN { printf "%-58s %8.3f s  %8.0f MB/s\n", what, s, b / s / 1e6 }'
}

cat "$disc"/VIDEO_TS/*.VOB >/dev/null  # into the page cache
mkdir ours
ours=$(best "$bin/OstrelVobSub" -sup -title:all "$disc")
(cd ours && "$bin/OstrelVobSub" -sup -title:all "$disc" >/dev/null)
report "OstrelVobSub -sup -title:all (all VOBs of the disc)" "$ours" "$all_bytes"
if command -v ffmpeg >/dev/null; then
  report "ffmpeg -i VTS_01_1.VOB -map 0:s -c copy" \
    "$(best ffmpeg -nostdin -v quiet -i "$vob" -map 0:s -c copy -f null -)" "$vob_bytes"
else
  echo "ffmpeg is not installed: no comparison"
fi
report "cat VTS_01_1.VOB" "$(best cat "$vob")" "$vob_bytes"
if [[ -x /usr/bin/time ]]; then
  peak=$(cd ours && /usr/bin/time -f %M "$bin/OstrelVobSub" -sup -title:all "$disc" 2>&1 >/dev/null | tail -n 1)
  echo "OstrelVobSub's peak resident memory: $peak KiB"
fi
units=$(grep -c . "$work/disc/t1a.en.srt" || true)
echo "(VTS_01_1.VOB of $vob_bytes bytes, all VOBs $all_bytes; ours wrote $(ls ours | wc -l) .sup files;" \
  "best of $runs runs; $units lines of English SubRip in the first VOB)"
