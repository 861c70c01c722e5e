#!/usr/bin/env bash
# Runs two builds of OstrelOCR on the same inputs and compares everything
# they write byte for byte: the SubRip file, the forced SubRip file, the
# review page, standard output, standard error and the exit status. For a
# change that must leave the program's output as it was.
#
#   scripts/ocr-compare.sh OLD_OstrelOCR NEW_OstrelOCR
#
# The inputs are the prose sample (tests/ocr/prose.txt) encoded by
# build/release/OstrelEncode in its default contour form, in a box, with
# italics among upright lines, at the top with forced shows, the default
# stream as a VobSub (build/release/OstrelVobSub), and the default stream cut
# short. Each is read with -review on one thread and on three.
set -euo pipefail
cd "$(dirname "$0")/.."

[[ $# -eq 2 ]] || { echo "usage: $0 OLD_OstrelOCR NEW_OstrelOCR" >&2; exit 2; }
old=$(realpath "$1")
new=$(realpath "$2")
bin=build/release
prose=tests/ocr/prose.txt
for tool in "$old" "$new" "$bin/OstrelEncode" "$bin/OstrelVobSub"; do
  [[ -x $tool ]] || { echo "missing: $tool" >&2; exit 1; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export USERPROFILE="$work"  # no profile of the user's takes part

# source_text HEAD ITALIC_EVERY FORCED_EVERY: the prose as an encoder source
# text, one subtitle every 4 s, shown 3 s.
source_text() {
  printf '%b' "$1"
  awk -v italic="$2" -v forced="$3" '{
      if (italic > 0) print ((NR % italic == 0) ? "FontStyle=ITALIC" : "FontStyle=REGULAR");
      if (forced > 0) print ((NR % forced == 0) ? "Forced=1" : "Forced=0");
      printf "{%d}{%d}%s\n", 25 + (NR - 1) * 100, 100 + (NR - 1) * 100, $0 }' "$prose"
}

# make_input NAME HEAD ITALIC_EVERY FORCED_EVERY: $work/inputs/NAME/movie.sup
make_input() {
  mkdir -p "$work/inputs/$1"
  source_text "$2" "$3" "$4" > "$work/inputs/$1/movie.txt"
  (cd "$work/inputs/$1" && "$OLDPWD/$bin/OstrelEncode" -nolog movie.txt > /dev/null)
  rm "$work/inputs/$1/movie.txt"
}

make_input default "" 0 0
make_input box 'Contour=-1\n' 0 0
make_input italic "" 2 0
make_input top_forced 'OnTop=1\n' 0 3
mkdir -p "$work/inputs/vobsub" "$work/inputs/cut"
cp "$work/inputs/default/movie.sup" "$work/inputs/vobsub/"
(cd "$work/inputs/vobsub" && "$OLDPWD/$bin/OstrelVobSub" movie.sup > /dev/null && rm movie.sup)
size=$(stat -c %s "$work/inputs/default/movie.sup")
head -c $((size - 40)) "$work/inputs/default/movie.sup" > "$work/inputs/cut/movie.sup"

# run BUILD PROGRAM INPUT THREADS: the outputs in $work/BUILD/INPUT-jTHREADS.
# Every run reads in the same folder, so that the paths in the messages match.
run() {
  local here=$work/run/$3
  rm -rf "$here"
  mkdir -p "$here" "$work/$1"
  cp "$work/inputs/$3"/* "$here/"
  local input=movie.sup
  [[ -f $here/movie.idx ]] && input=movie.idx
  set +e
  (cd "$here" && "$2" -review "-j:$4" "$input" > stdout.txt 2> stderr.txt)
  echo $? > "$here/exit.txt"
  set -e
  rm -f "$here/movie.sup" "$here/movie.idx" "$here/movie.sub"
  mv "$here" "$work/$1/$3-j$4"
}

status=0
printf '%-22s %-40s %s\n' "input" "files" "result"
for input in default box italic top_forced vobsub cut; do
  for threads in 1 3; do
    run old "$old" "$input" "$threads"
    run new "$new" "$input" "$threads"
    name=$input-j$threads
    files=$(cd "$work/old/$name" && ls | tr '\n' ' ')
    if diff -r "$work/old/$name" "$work/new/$name" > "$work/diff.txt"; then
      result="same bytes ($(cat "$work/old/$name"/*.srt | wc -c) bytes of SubRip)"
    else
      result="DIFFERENT"
      status=1
      head -20 "$work/diff.txt"
    fi
    printf '%-22s %-40s %s\n' "$name" "$files" "$result"
  done
done
# The thread count changes nothing either.
for input in default box italic top_forced vobsub cut; do
  if ! diff -r "$work/new/$input-j1" "$work/new/$input-j3" > /dev/null; then
    echo "$input: the new build writes other outputs on three threads than on one"
    status=1
  fi
done
[[ $status -eq 0 ]] && echo "All outputs are the same byte for byte."
exit $status
