#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The demo: encodes the sample subtitle text (several scripts and code pages,
# a right-to-left line, an external bitmap), decodes the result to text and
# bitmaps, writes its HTML page, and says where everything is. It also
# writes a stream made by the toolkit alone and describes it, and encodes a
# SubRip sample (italic words, a line placed on top, right-to-left lines).
# Last, a library run over a Matroska film that holds a DVD and a Blu-ray
# track.
set -euo pipefail
cd "$(dirname "$0")/.."

bin=build/release
out=out/demo
rm -rf "$out"
mkdir -p "$out/decoded" "$out/subrip"

cp samples/demo.txt samples/logo.bmp "$out/"
"$bin/OstrelEncode" "$out/demo.txt"
cp "$out/demo.sup" "$out/decoded/"
"$bin/OstrelDecode" -bitmap "$out/decoded/demo.sup"
"$bin/OstrelHTML" -bitmap "$out/decoded/demo.sup"
"$bin/make_sample_sup" "$out/toolkit_sample.sup"
"$bin/OstrelHTML" "$out/toolkit_sample.sup"
cp samples/movie.srt "$out/subrip/"
"$bin/OstrelEncode" "$out/subrip/movie.srt"
"$bin/OstrelHTML" -bitmap "$out/subrip/movie.sup"

# The demo stream as VobSub, and in a Matroska file when mkvmerge is there.
mkdir -p "$out/vobsub"
cp "$out/demo.sup" "$out/vobsub/"
"$bin/OstrelVobSub" "$out/vobsub/demo.sup"
if command -v mkvmerge >/dev/null; then
  mkvmerge -q -o "$out/vobsub/demo.mkv" "$out/vobsub/demo.idx"
fi

# A library run: the demo's DVD stream and the SubRip sample as a Blu-ray
# stream, muxed into one Matroska film by mkvmerge, read by OstrelOCR over
# the whole library folder, reported as JSON Lines.
if command -v mkvmerge >/dev/null; then
  parts="$out/library-parts"
  film="$out/library/Demo Film (2026)"
  mkdir -p "$parts" "$film"
  cp samples/movie.srt "$parts/"
  "$bin/OstrelEncode" -pgs -nolog "$parts/movie.srt"
  mkvmerge -q -o "$film/Demo Film (2026).mkv" --language 0:eng "$out/vobsub/demo.idx" \
    --language 0:eng --track-name "0:Blu-ray" "$parts/movie.sup"
  "$bin/OstrelOCR" -r -json "$out/library" >"$out/library/run.jsonl"
fi

echo
echo "Demo outputs in $(pwd)/$out:"
echo "  demo.txt, logo.bmp         the sample subtitle text and the bitmap it names"
echo "  demo.sup, demo.log         the encoded stream and the encoder's log"
echo "  decoded/demo.txt           the stream decoded back to subtitle text"
echo "  decoded/demo_000001.bmp... one bitmap per subtitle"
echo "  decoded/demo.html          the page that describes every block (open it in a browser)"
echo "  toolkit_sample.sup/.html   a stream written by the toolkit alone, and its page"
echo "  subrip/movie.srt           a SubRip sample, and movie.sup, movie.log and movie.html made from it"
echo "  vobsub/demo.idx, demo.sub  the encoded stream as VobSub (and demo.mkv, muxed by mkvmerge when installed)"
echo "  library/                   a film holding both streams, its SubRip files and run.jsonl,"
echo "                             from OstrelOCR -r -json over the folder (when mkvmerge is installed)"
