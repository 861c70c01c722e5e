#!/usr/bin/env bash
# Measures OstrelOCR on known prose and prints the tables of the README:
#   - character error rate per kind of stream, beside the plain engine (the
#     `tesseract` command) on the pictures OstrelDecode exports;
#   - italic lines marked, and upright lines marked by mistake;
#   - subtitles per second, and OstrelOCR's time over the time of running
#     `tesseract` once per exported picture of the same stream.
# Errors are counted with typographic and straight quotes alike, tags left
# out and words separated by single spaces (build/release/ocr_score).
#
#   scripts/ocr-eval.sh            # after a release build
#   REPEAT=4 scripts/ocr-eval.sh   # the prose four times over, for steadier times
set -euo pipefail
cd "$(dirname "$0")/.."

bin=build/release
prose=tests/ocr/prose.txt
repeat=${REPEAT:-1}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export USERPROFILE="$work"  # no profile of the user's takes part

for tool in OstrelEncode OstrelDecode OstrelOCR ocr_score make_other_sup; do
  [[ -x "$bin/$tool" ]] || { echo "build first: $bin/$tool is missing" >&2; exit 1; }
done
command -v tesseract >/dev/null || { echo "the tesseract command is missing (scripts/install-deps.sh)" >&2; exit 1; }

# source_text HEAD ITALIC_EVERY: the prose as an encoder source text, one
# subtitle every 4 s, shown 3 s.
source_text() {
  local head=$1 every=$2
  printf '%b' "$head"
  for ((r = 0; r < repeat; r++)); do cat "$prose"; done |
    awk -v every="$every" '{
      if (every > 0) print ((NR % every == 0) ? "FontStyle=ITALIC" : "FontStyle=REGULAR");
      printf "{%d}{%d}%s\n", 25 + (NR - 1) * 100, 100 + (NR - 1) * 100, $0 }'
}

now() { date +%s.%N; }

# make_stream NAME HEAD ITALIC_EVERY RENDERER: makes $work/NAME/movie.sup and $work/NAME/movie.txt (the reference).
make_stream() {
  local name=$1 head=$2 every=$3 renderer=$4
  mkdir -p "$work/$name"
  source_text "$head" "$every" > "$work/$name/movie.txt"
  if [[ $renderer == other ]]; then
    "$bin/make_other_sup" "$work/$name/movie.txt" "$work/$name/movie.sup"
  else
    "$bin/OstrelEncode" -nolog "$work/$name/movie.txt" > /dev/null
  fi
}

cer_of() { sed -E 's/.* cer ([0-9.]+%).*/\1/' <<< "$1"; }

echo "| stream | subtitles | OstrelOCR | tesseract on exported bitmaps |"
echo "|---|---|---|---|"
declare -A ocr_seconds cli_seconds counts labels
names=()
for kind in "default contour::0:own" "box (Contour=-1):Contour=-1\n:0:own" "top placement:OnTop=1\n:0:own" \
            "italics, every other line::2:own" "another renderer (DejaVu Serif, antialiased, text on index 1)::0:other"; do
  IFS=: read -r label head every renderer <<< "$kind"
  name=$(tr -c 'a-z0-9' '_' <<< "$label")
  names+=("$name")
  labels[$name]=$label
  make_stream "$name" "$head" "$every" "$renderer"
  dir=$work/$name

  start=$(now)
  "$bin/OstrelOCR" "$dir/movie.sup" > /dev/null 2>&1 || true
  ocr_seconds[$name]=$(echo "$(now) - $start" | bc)
  ours=$("$bin/ocr_score" "$dir/movie.txt" "$dir/movie.srt")

  mkdir -p "$dir/bitmaps"
  cp "$dir/movie.sup" "$dir/bitmaps/"
  "$bin/OstrelDecode" -bitmap "$dir/bitmaps/movie.sup" > /dev/null
  start=$(now)
  for bitmap in "$dir"/bitmaps/movie_*.bmp; do
    tesseract "$bitmap" stdout 2> /dev/null | tr '\n' ' '
    echo
  done > "$dir/plain.txt"
  cli_seconds[$name]=$(echo "$(now) - $start" | bc)
  plain=$("$bin/ocr_score" "$dir/movie.txt" "$dir/plain.txt")
  counts[$name]=$(ls "$dir"/bitmaps/movie_*.bmp | wc -l)
  echo "| $label | ${counts[$name]} | $(cer_of "$ours") | $(cer_of "$plain") |"
  if [[ $every -gt 0 ]]; then italic_line=$ours; fi
done

echo
marked=$(sed -E 's/.* italic ([0-9]+)\/([0-9]+) .*/\1 \2/' <<< "$italic_line")
wrong=$(sed -E 's/.* upright-marked ([0-9]+)\/([0-9]+).*/\1 \2/' <<< "$italic_line")
echo "| italic lines marked | upright lines marked |"
echo "|---|---|"
echo "| ${marked% *} of ${marked#* } | ${wrong% *} of ${wrong#* } |"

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
echo "Machine: $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg); $(tesseract --version 2>&1 | head -1)"
