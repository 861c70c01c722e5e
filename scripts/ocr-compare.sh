#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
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
# short, and the default stream followed by blocks the recogniser gets no
# text from: noise, a block that shows nothing, a whole frame of one colour
# and a picture of the largest size the format allows. Each is read with
# -review on one thread and on three.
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

# Blocks without readable text, as ".sup" bytes: each shows its picture
# (palette 3210, alpha FFF0) 200 s on, for 2.3 s, but the one that only stops.
without_text() {
  python3 - <<'PYTHON'
import random, struct, sys
random.seed(7)
def word(v): return struct.pack(">H", v)
def rect(l, r, t, b): return bytes([5, l >> 4, ((l & 15) << 4) | (r >> 8), r & 255, t >> 4, ((t & 15) << 4) | (b >> 8), b & 255])
def block(seconds, lines, width):
    # lines: the RLE bytes of each line, top first; even lines in the first field
    even = b"".join(lines[0::2]); odd = b"".join(lines[1::2])
    show = bytes([1, 3, 0x32, 0x10, 4, 0xFF, 0xF0]) + rect(0, width - 1, 0, len(lines) - 1) + b"\x06" + word(4) + word(4 + len(even))
    first = 4 + len(even) + len(odd)
    second = first + 4 + len(show) + 1
    body = even + odd + word(0) + word(second) + show + b"\xff" + word(200) + word(second) + b"\x02\xff"
    if (len(body) + 4) % 2: body += b"\xff"
    return b"SP" + struct.pack("<I", seconds * 90000) + bytes(4) + word(len(body) + 4) + word(first) + body
def stop_only(seconds):
    body = word(0) + word(4) + b"\x02\xff"
    return b"SP" + struct.pack("<I", seconds * 90000) + bytes(4) + word(len(body) + 4) + word(4) + body
noise = [bytes(((4 | random.randrange(4)) << 4) | 4 | random.randrange(4) for _ in range(150)) for _ in range(60)]
out = block(200, noise, 300) + stop_only(204)
out += block(208, [bytes([0, 3])] * 576, 720)
out += block(212, [bytes([0, 3 if (y // 16) % 2 == 0 else 0]) for y in range(4096)], 4096)
sys.stdout.buffer.write(out)
PYTHON
}
mkdir -p "$work/inputs/without_text"
{ cat "$work/inputs/default/movie.sup"; without_text; } > "$work/inputs/without_text/movie.sup"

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
printf '%-16s %-62s %s\n' "input" "files" "result"
for input in default box italic top_forced vobsub cut without_text; do
  for threads in 1 3; do
    run old "$old" "$input" "$threads"
    run new "$new" "$input" "$threads"
    name=$input-j$threads
    files=$(cd "$work/old/$name" && ls | tr '\n' ' ')
    if diff -r "$work/old/$name" "$work/new/$name" > "$work/diff.txt"; then
      result="same: $(cat "$work/old/$name"/*.srt | wc -c) bytes of SubRip, $(wc -l < "$work/old/$name/stderr.txt") lines on standard error, exit $(cat "$work/old/$name/exit.txt")"
    else
      result="DIFFERENT"
      status=1
      head -20 "$work/diff.txt"
    fi
    printf '%-16s %-62s %s\n' "$name" "$files" "$result"
  done
done
# The thread count changes nothing either.
for input in default box italic top_forced vobsub cut without_text; do
  if ! diff -r "$work/new/$input-j1" "$work/new/$input-j3" > /dev/null; then
    echo "$input: the new build writes other outputs on three threads than on one"
    status=1
  fi
done
[[ $status -eq 0 ]] && echo "All outputs are the same byte for byte."
exit $status
