#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Measures OstrelOCR on known prose and prints the tables of the README:
#   - character error rate per kind of stream, beside the plain engine (the
#     `tesseract` command) on the pictures OstrelDecode exports: OstrelEncode
#     in its forms, a second renderer, spumux (dvdauthor) in four faces and
#     two sizes, French and German prose with and without -lang:, and
#     Blu-ray PGS streams (1080p, antialiased white text with a dark edge,
#     three faces) read directly, beside the engine on the pictures as they
#     show, and after OstrelVobSub converts them to DVD; and short prose in
#     Spanish, Russian, Hebrew, Arabic, Greek and Chinese (simplified and
#     traditional) read without -lang:, beside the engine told the language;
#   - italic lines, and italic words inside upright lines, marked, and
#     upright ones marked by mistake;
#   - subtitles per second, and OstrelOCR's time over the time of running
#     `tesseract` once per exported picture of the same stream.
# Errors are counted with typographic and straight quotes alike, tags left
# out and words separated by single spaces (build/release/ocr_score).
#
#   scripts/ocr-eval.sh            # after a release build
#   REPEAT=4 scripts/ocr-eval.sh   # the prose four times over, for steadier times
#   THREADS=1 scripts/ocr-eval.sh  # OstrelOCR with -j:1 (default: one thread per core)
#   BIN=/tmp/old scripts/ocr-eval.sh  # the programs of another build (default: build/release)
set -euo pipefail
cd "$(dirname "$0")/.."

bin=${BIN:-build/release}
prose_dir=tests/ocr
repeat=${REPEAT:-1}
threads=${THREADS:+-j:$THREADS}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export USERPROFILE="$work"  # no profile of the user's takes part
fonts=/usr/share/fonts/truetype

for tool in OstrelEncode OstrelDecode OstrelVobSub OstrelOCR ocr_score make_other_sup tests/make_pgs_sup; do
  [[ -x "$bin/$tool" ]] || { echo "build first: $bin/$tool is missing" >&2; exit 1; }
done
for tool in tesseract spumux ffmpeg mkvextract; do
  command -v "$tool" >/dev/null || { echo "the $tool command is missing (scripts/install-deps.sh)" >&2; exit 1; }
done

# prose FILE: the prose REPEAT times over, one subtitle per line.
prose() { for ((r = 0; r < repeat; r++)); do cat "$prose_dir/$1"; done; }

# source_text HEAD ITALIC_EVERY FILE: the prose as an encoder source text,
# one subtitle every 4 s, shown 3 s.
source_text() {
  local head=$1 every=$2 file=$3
  printf '%b' "$head"
  prose "$file" | awk -v every="$every" '{
      if (every > 0) print ((NR % every == 0) ? "FontStyle=ITALIC" : "FontStyle=REGULAR");
      printf "{%d}{%d}%s\n", 25 + (NR - 1) * 100, 100 + (NR - 1) * 100, $0 }'
}

# subrip_text MIXED: the English prose as SubRip, one subtitle every 4 s,
# shown 3 s; with MIXED=1 italics by turns: none, the third word of the
# first line, the second to fourth words of the last line, the whole first
# line (as tests/ocr/ocr_runs.h writes it).
subrip_text() {
  prose prose.txt | awk -v mixed="$1" '
    function stamp(s) { return sprintf("%02d:%02d:%02d,000", s / 3600, (s % 3600) / 60, s % 60) }
    function italic(w) {
      if (match(w, /[.,!?;:]+$/)) return "<i>" substr(w, 1, RSTART - 1) "</i>" substr(w, RSTART)
      return "<i>" w "</i>"
    }
    {
      s = 1 + (NR - 1) * 4
      printf "%d\n%s --> %s\n", NR, stamp(s), stamp(s + 3)
      nl = split($0, lines, "|")
      kind = mixed ? NR % 4 : 0
      for (l = 1; l <= nl; l++) {
        n = split(lines[l], w, " ")
        if (kind == 3 && l == 1) { print "<i>" lines[l] "</i>"; continue }
        if (kind == 1 && l == 1) w[n > 2 ? 3 : n] = italic(w[n > 2 ? 3 : n])
        if (kind == 2 && l == nl && n >= 4) { w[2] = "<i>" w[2]; w[4] = italic(w[4]); sub(/^<i>/, "", w[4]) }
        out = w[1]
        for (k = 2; k <= n; k++) out = out " " w[k]
        print out
      }
      print ""
    }'
}

now() { date +%s.%N; }
field() { sed -E "s/.* $1 ([^ ]+).*/\\1/" <<< "$2"; }

# make_encoded DIR HEAD ITALIC_EVERY FILE: DIR/movie.sup by OstrelEncode; DIR/ref.txt the reference.
make_encoded() {
  mkdir -p "$1"
  source_text "$2" "$3" "$4" > "$1/movie.txt"
  cp "$1/movie.txt" "$1/ref.txt"
  "$bin/OstrelEncode" -nolog "$1/movie.txt" > /dev/null
}

# make_other DIR: DIR/movie.sup by the second renderer.
make_other() {
  mkdir -p "$1"
  source_text "" 0 prose.txt > "$1/ref.txt"
  "$bin/make_other_sup" "$1/ref.txt" "$1/movie.sup"
}

# make_mixed DIR: DIR/movie.sup encoded from SubRip with italic words.
make_mixed() {
  mkdir -p "$1"
  subrip_text 1 > "$1/movie.srt"
  cp "$1/movie.srt" "$1/ref.srt"
  "$bin/OstrelEncode" -nolog "$1/movie.srt" > /dev/null
  rm "$1/movie.srt"
}

# make_spumux DIR FONT SIZE: DIR/movie.idx and .sub, drawn by spumux into a
# small PAL DVD stream that ffmpeg makes, taken out with ffmpeg and mkvextract.
make_spumux() {
  local dir=$1 font=$2 size=$3
  mkdir -p "$dir"
  source_text "" 0 prose.txt > "$dir/ref.txt"
  subrip_text 0 > "$dir/movie.srt.in"
  cat > "$dir/movie.xml" <<EOF
<subpictures format="PAL"><stream>
<textsub filename="movie.srt.in" characterset="UTF-8" fontsize="$size.0" font="$font" horizontal-alignment="center" vertical-alignment="bottom" left-margin="40" right-margin="40" top-margin="20" bottom-margin="30" subtitle-fps="25" movie-fps="25" movie-width="720" movie-height="576"/>
</stream></subpictures>
EOF
  [[ -f "$work/video.mpg" ]] ||
    ffmpeg -v error -f lavfi -i color=c=black:s=720x576:r=25:d=2 -target pal-dvd -an -y "$work/video.mpg"
  (cd "$dir" && spumux movie.xml < "$work/video.mpg" > muxed.mpg 2> /dev/null &&
    ffmpeg -v error -i muxed.mpg -map 0:s:0 -c copy -y subs.mkv && mkvextract subs.mkv tracks 0:movie.idx > /dev/null &&
    rm muxed.mpg subs.mkv)
}

# make_pgs DIR FACE WEIGHT: DIR/movie.sup, the prose as a 1080p PGS stream
# in FACE, and DIR/shown/ its pictures as they show over black.
make_pgs() {
  mkdir -p "$1/shown"
  source_text "" 0 prose.txt > "$1/ref.txt"
  "$bin/tests/make_pgs_sup" "$1/ref.txt" "$1/movie.sup" "$2" "$3" "$1/shown"
}

# make_pgs_dvd DIR FROM: DIR/movie.idx and .sub, FROM's PGS stream converted by OstrelVobSub.
make_pgs_dvd() {
  mkdir -p "$1"
  cp "$2/ref.txt" "$2/movie.sup" "$1/"
  "$bin/OstrelVobSub" "$1/movie.sup" > /dev/null
  rm "$1/movie.sup"
}

declare -A ocr_seconds cli_seconds counts labels
names=()
cer_table=()
italic_rows=()

# measure NAME LABEL INPUT OCR_OPTIONS TESSERACT_LANG: reads $work/NAME/INPUT
# with OstrelOCR and its exported pictures with tesseract; a row of the tables.
measure() {
  local name=$1 label=$2 input=$3 options=$4 lang=$5
  local dir=$work/$name ref=$work/$name/ref.txt
  [[ -f $ref ]] || ref=$work/$name/ref.srt
  local start
  start=$(now)
  # shellcheck disable=SC2086
  "$bin/OstrelOCR" $threads $options "$dir/$input" > /dev/null 2> "$dir/ocr.err" || true
  ocr_seconds[$name]=$(echo "$(now) - $start" | bc)
  local srt=${input%.*}.srt
  local ours
  ours=$("$bin/ocr_score" "$ref" "$dir/$srt")
  cp "$dir/$srt" "$dir/ours.srt"

  mkdir -p "$dir/bitmaps"
  if [[ $input == *.idx ]]; then
    cp "$dir/movie.idx" "$dir/movie.sub" "$dir/bitmaps/"
    "$bin/OstrelVobSub" "$dir/bitmaps/movie.idx" > /dev/null
  else
    cp "$dir/movie.sup" "$dir/bitmaps/"
  fi
  "$bin/OstrelDecode" -bitmap "$dir/bitmaps/movie.sup" > /dev/null
  start=$(now)
  for bitmap in "$dir"/bitmaps/movie_*.bmp; do
    tesseract "$bitmap" stdout -l "$lang" 2> /dev/null | tr '\n' ' '
    echo
  done > "$dir/plain.txt"
  cli_seconds[$name]=$(echo "$(now) - $start" | bc)
  local plain
  plain=$("$bin/ocr_score" "$ref" "$dir/plain.txt")
  counts[$name]=$(ls "$dir"/bitmaps/movie_*.bmp | wc -l)
  names+=("$name")
  labels[$name]=$label
  local chosen
  chosen=$(grep -o 'language [a-z_]* chosen' "$dir/ocr.err" | sed 's/language \(.*\) chosen/\1/' || true)
  # The language: chosen by evidence, named by -lang:, else the stream's own (a VobSub index's id:).
  local language=${chosen:-${options#-lang:}}
  cer_table+=("| $label | ${counts[$name]} | $(field cer "$ours") (${language:-from the stream}) | $(field cer "$plain") |")
  if [[ $name == italic_lines || $name == italic_words ]]; then
    italic_rows+=("| $label | $(field italic "$ours") | $(field upright-marked "$ours") | $(field italic-words "$ours") | $(field upright-words-marked "$ours") |")
  fi
}

# measure_pgs NAME LABEL: reads $work/NAME/movie.sup (PGS) with OstrelOCR
# and the pictures as they show with tesseract; a row of the tables.
measure_pgs() {
  local name=$1 label=$2
  local dir=$work/$name
  local start
  start=$(now)
  "$bin/OstrelOCR" "$dir/movie.sup" > /dev/null 2> "$dir/ocr.err" || true
  ocr_seconds[$name]=$(echo "$(now) - $start" | bc)
  local ours plain
  ours=$("$bin/ocr_score" "$dir/ref.txt" "$dir/movie.srt")
  start=$(now)
  for picture in "$dir"/shown/shown_*.ppm; do
    tesseract "$picture" stdout -l eng 2> /dev/null | tr '\n' ' '
    echo
  done > "$dir/plain.txt"
  cli_seconds[$name]=$(echo "$(now) - $start" | bc)
  plain=$("$bin/ocr_score" "$dir/ref.txt" "$dir/plain.txt")
  counts[$name]=$(ls "$dir"/shown/shown_*.ppm | wc -l)
  names+=("$name")
  labels[$name]=$label
  cer_table+=("| $label | ${counts[$name]} | $(field cer "$ours") (eng) | $(field cer "$plain") (pictures as shown) |")
}

echo "Making the streams ..." >&2
make_encoded "$work/contour" "" 0 prose.txt
make_encoded "$work/box" "Contour=-1\n" 0 prose.txt
make_encoded "$work/top" "OnTop=1\n" 0 prose.txt
make_encoded "$work/italic_lines" "" 2 prose.txt
make_mixed "$work/italic_words"
make_other "$work/other"
for face in "DejaVu Sans:dejavu/DejaVuSans.ttf" "Liberation Sans:liberation2/LiberationSans-Regular.ttf" \
            "DejaVu Serif:dejavu/DejaVuSerif.ttf" "Liberation Serif:liberation2/LiberationSerif-Regular.ttf"; do
  for size in 22 28; do
    make_spumux "$work/spumux_$(tr ' ' _ <<< "${face%%:*}")_$size" "$fonts/${face#*:}" "$size"
  done
done
for lang in fra deu; do
  make_encoded "$work/$lang" "" 0 "prose_$lang.txt"
  cp -r "$work/$lang" "$work/${lang}_none"
done
# The prose of other scripts, one subtitle per line (a "|" breaks a line).
script_languages=(spa:Spanish rus:Russian heb:Hebrew ara:Arabic ell:Greek "chi_sim:Chinese (simplified)"
                  "chi_tra:Chinese (traditional)")
for entry in "${script_languages[@]}"; do
  make_encoded "$work/script_${entry%%:*}" "" 0 "prose_${entry%%:*}.txt"
done

for face in "DejaVu Sans:0" "Liberation Sans:0" "Liberation Sans:700"; do
  name=pgs_$(tr ' :' __ <<< "$face")
  make_pgs "$work/$name" "${face%%:*}" "${face#*:}"
  make_pgs_dvd "$work/${name}_dvd" "$work/$name"
done

echo "Reading them ..." >&2
measure contour "OstrelEncode, default contour" movie.sup "" eng
measure box "OstrelEncode, box (\`Contour=-1\`)" movie.sup "" eng
measure top "OstrelEncode, \`OnTop=1\`" movie.sup "" eng
measure italic_lines "OstrelEncode, every other subtitle italic" movie.sup "" eng
measure italic_words "OstrelEncode from SubRip, italic words inside lines" movie.sup "" eng
measure other "second renderer, text on index 1" movie.sup "" eng
for face in "DejaVu Sans" "Liberation Sans" "DejaVu Serif" "Liberation Serif"; do
  for size in 22 28; do
    measure "spumux_$(tr ' ' _ <<< "$face")_$size" "spumux, $face $size px" movie.idx "" eng
  done
done
measure fra "French, \`-lang:fra\` (tesseract \`-l fra\`)" movie.sup "-lang:fra" fra
measure fra_none "French, no option (tesseract: its default, eng)" movie.sup "" eng
measure deu "German, \`-lang:deu\` (tesseract \`-l deu\`)" movie.sup "-lang:deu" deu
measure deu_none "German, no option (tesseract: its default, eng)" movie.sup "" eng
for entry in "${script_languages[@]}"; do
  lang=${entry%%:*}
  measure "script_$lang" "${entry#*:}, no option (tesseract \`-l $lang\`)" movie.sup "" "$lang"
done
for face in "DejaVu Sans:0" "Liberation Sans:0" "Liberation Sans:700"; do
  name=pgs_$(tr ' :' __ <<< "$face")
  label="PGS 1080p, ${face%%:*}"
  if [[ ${face#*:} == 700 ]]; then label+=" Bold"; fi
  measure_pgs "$name" "$label"
  measure "${name}_dvd" "$label, OstrelVobSub to DVD" movie.idx "" eng
done

echo "| stream | subtitles | OstrelOCR (language) | tesseract on the exported bitmaps |"
echo "|---|---|---|---|"
printf '%s\n' "${cer_table[@]}"

echo
echo "| stream | italic lines marked | upright lines marked | italic words marked | upright words marked |"
echo "|---|---|---|---|---|"
printf '%s\n' "${italic_rows[@]}"

echo
echo "| stream | OstrelOCR | subtitles/s | tesseract per bitmap | ratio |"
echo "|---|---|---|---|---|"
for name in "${names[@]}"; do
  ours=${ocr_seconds[$name]}
  cli=${cli_seconds[$name]}
  printf '| %s | %.2f s | %.1f | %.2f s | %.3f |\n' "${labels[$name]}" "$ours" "$(echo "${counts[$name]} / $ours" | bc -l)" \
    "$cli" "$(echo "$ours / $cli" | bc -l)"
done
echo
echo "Languages installed: $(ls /usr/share/tesseract-ocr/5/tessdata/ | sed -n 's/\.traineddata$//p' | tr '\n' ' ')"
echo "OstrelOCR threads: ${THREADS:-default ($(nproc))}"
echo "Machine: $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg); $(tesseract --version 2>&1 | head -1)"
