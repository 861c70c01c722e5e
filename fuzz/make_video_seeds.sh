#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Writes the seeds of video_file_fuzz into FOLDER: small video files made
# with the real tools from the toolkit's own seeds (a VobSub and a PGS
# stream): Matroska (plain and zlib-compressed), MP4, M2TS, and DVB
# subtitles in MPEG-TS. Without the tools the folder stays empty and the
# fuzzer starts from its dictionary.
#
#   make_video_seeds.sh SEEDS FOLDER   (SEEDS: the toolkit's seed folders)
set -euo pipefail

seeds=$1
out=$2
mkdir -p "$out"
for tool in ffmpeg mkvmerge; do
  if ! command -v "$tool" >/dev/null; then
    echo "make_video_seeds.sh: $tool is not installed, no video seeds" >&2
    exit 0
  fi
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
if [[ -f $seeds/pgs/one.sup ]]; then
  cp "$seeds/pgs/one.sup" "$work/pgs.sup"
  mkvmerge -q -o "$out/pgs.mkv" --language 0:ger --forced-display-flag 0:1 "$work/pgs.sup" || true
  mkvmerge -q -o "$out/pgs_zlib.mkv" --compression 0:zlib "$work/pgs.sup" || true
  ffmpeg -v error -y -i "$work/pgs.sup" -map 0 -c copy -f mpegts -mpegts_m2ts_mode 1 "$out/pgs.m2ts" || true
fi
if [[ -f $seeds/vobsub_index/two_streams.idx && -f $seeds/vobsub_sub/two_streams.sub ]]; then
  cp "$seeds/vobsub_index/two_streams.idx" "$seeds/vobsub_sub/two_streams.sub" "$work/"
  mkvmerge -q -o "$out/vobsub.mkv" "$work/two_streams.idx" || true
  ffmpeg -v error -y -i "$work/two_streams.idx" -map 0 -c copy "$out/vobsub.mp4" || true
  ffmpeg -v error -y -i "$work/two_streams.idx" -map 0:0 -c:s dvbsub -f mpegts "$out/dvb.ts" || true
fi
# Keep the seeds below the target's largest input.
find "$out" -type f -size +60k -delete
