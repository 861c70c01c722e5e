#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Times taking a VobSub track out of a film-sized Matroska file (about
# 200 MB, in the page cache): OstrelVobSub writing its ".sup" beside
# mkvextract writing the track as ".idx"/".sub" and ffmpeg copying the subtitle stream
# (-map 0:s -c copy). The film is ffmpeg's test picture coded at a high bit
# rate, with a VobSub of ours (a subtitle every 4 s) muxed in by mkvmerge,
# which writes cue entries for the subtitle blocks; a second file made with
# "--cues 0:none" times the reading without them.
# Usage: bench/mkv_vobsub.sh [build folder, default build/release] [seconds, default 300] [bit rate, default 5300k]
set -euo pipefail
cd "$(dirname "$0")/.."
here=$(pwd)
bin=$(realpath "${1:-build/release}")
seconds=${2:-300}
bitrate=${3:-5300k}
runs=7
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

for tool in ffmpeg mkvmerge mkvextract; do
  command -v "$tool" >/dev/null || { echo "$tool is not installed: no comparison"; exit 1; }
done
ffmpeg -nostdin -v error -f lavfi -i "testsrc2=s=720x576:r=25:d=$seconds" -an -c:v mpeg2video \
  -b:v "$bitrate" -maxrate "$bitrate" -bufsize 1835k -g 12 -y video.mkv
"$bin/make_sample_sup" film.sup $((seconds / 4))
"$bin/OstrelVobSub" film.sup >/dev/null
mkvmerge -q -o film.mkv video.mkv --language 0:en film.idx
mkvmerge -q -o nocues.mkv video.mkv --cues 0:none --language 0:en film.idx
rm video.mkv film.sup film.idx film.sub

# best(command...): the shortest wall time of $runs runs, in seconds.
source "$here/bench/best_time.sh"

report() {
  awk -v what="$1" -v s="$2" -v cpu="$3" -v b="$4" \
    'BEGIN { printf "%-44s %7.3f s (CPU %.3f s)  %6.0f MB/s\n", what, s, cpu, b / s / 1e6 }'
}

# Each run names an output of its own (one already there is kept, not replaced).
mkdir ours
n=0
ours() { n=$((n + 1)); "$bin/OstrelVobSub" -o:"ours/$1.$BASHPID.$n.sup" "$1"; }
for mkv in film.mkv nocues.mkv; do
  bytes=$(stat -c %s "$mkv")
  cat "$mkv" >/dev/null  # into the page cache
  a=$(best ours "$mkv") a_cpu=$(best_cpu ours "$mkv")
  b=$(best mkvextract "$mkv" tracks 1:extracted.idx) b_cpu=$(best_cpu mkvextract "$mkv" tracks 1:extracted.idx)
  c=$(best ffmpeg -nostdin -v quiet -i "$mkv" -map 0:s -c copy -f null -)
  c_cpu=$(best_cpu ffmpeg -nostdin -v quiet -i "$mkv" -map 0:s -c copy -f null -)
  report "OstrelVobSub $mkv" "$a" "$a_cpu" "$bytes"
  report "mkvextract $mkv tracks 1:extracted.idx" "$b" "$b_cpu" "$bytes"
  report "ffmpeg -i $mkv -map 0:s -c copy" "$c" "$c_cpu" "$bytes"
  awk -v a="$a" -v b="$b" -v c="$c" -v ac="$a_cpu" -v bc="$b_cpu" -v cc="$c_cpu" 'BEGIN {
    printf "OstrelVobSub takes %.2fx the wall time of mkvextract, %.2fx that of ffmpeg", a / b, a / c
    printf " (CPU: %.2fx and %.2fx)\n", ac / bc, ac / cc }'
done
for mkv in film.mkv nocues.mkv; do "$bin/OstrelVobSub" -o:"$mkv.sup" "$mkv" >/dev/null 2>&1; done
cmp -s film.mkv.en.sup nocues.mkv.en.sup && echo "(OstrelVobSub wrote the same .sup from both files)" ||
  { echo "OstrelVobSub wrote different .sup files from the two files"; exit 1; }
echo "(film.mkv of $(stat -c %s film.mkv) bytes, $seconds s at $bitrate; best of $runs runs, wall and CPU time apart)"
