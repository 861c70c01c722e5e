#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The bash completion of the programs, called as bash calls it: COMP_WORDS
# split the way bash splits a line (a colon is a word of its own), COMP_CWORD
# and COMP_LINE set, and COMPREPLY compared with what it should offer.
# Usage: completion_test.sh COMPLETION_FILE
set -uo pipefail

completion_file=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# shellcheck source=/dev/null
source "$completion_file"

failures=0
checks=0

# expect "LINE" EXPECTED...: completes the end of LINE and compares the sorted
# replies with the expected words.
expect() {
    local line=$1
    shift
    COMP_LINE=$line
    COMP_POINT=${#line}
    # The words as bash makes them: blanks separate, a colon stands alone.
    local spaced=${line//:/ : }
    read -r -a COMP_WORDS <<<"$spaced"
    [[ $line == *[[:blank:]] ]] && COMP_WORDS+=("")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMPREPLY=()
    _ostrel "${COMP_WORDS[0]}" "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]:-}"
    local got expected
    got=$(printf '%s\n' "${COMPREPLY[@]}" | LC_ALL=C sort | tr '\n' ' ')
    expected=$(printf '%s\n' "$@" | LC_ALL=C sort | tr '\n' ' ')
    [[ $# -eq 0 ]] && expected=" "
    [[ ${#COMPREPLY[@]} -eq 0 ]] && got=" "
    ((checks++))
    if [[ $got != "$expected" ]]; then
        echo "FAIL: \"$line\" offers [$got], expected [$expected]"
        ((failures++))
    fi
}

mkdir "$scratch/tessdata" "$scratch/work"
touch "$scratch"/tessdata/{eng,deu,osd}.traineddata
cd "$scratch/work" || exit 1
mkdir folder
touch movie.txt film.srt LOUD.SRT movie.sup subs.idx subs.sub notes.md disc.ISO film.mkv clip.M2TS
export HOME=$scratch/work USERPROFILE= TESSDATA_PREFIX=$scratch/tessdata
printf '[Default]\r\nFontSize=23\r\n[forced]\r\nForced=1\r\n[ntsc]\r\nFrameH=480\r\n' >OstrelEncode.ini

# Options by prefix, and the options that take a value.
expect "OstrelEncode -no" -nolog
expect "OstrelEncode -p" -p: -pgs -pixel
expect "OstrelEncode -c" -charset:
expect "OstrelDecode -" -help -bitmap -fr: -pal -ntsc -title: -list -track: -o: -d: -r -skip -json -version
expect "OstrelVobSub -s" -size: -sup -skip
expect "OstrelOCR -l" -lang: -list
expect "OstrelVobSub -pa" -palette:
expect "OstrelOCR -r" -review -r
expect "OstrelHTML -x"
# Values after the colon: bash replaces only what follows it.
expect "OstrelEncode -p:" Default forced ntsc
expect "OstrelEncode -p:f" forced
expect "OstrelDecode -fr:2" 25 29.97
expect "OstrelEncode -fr:2" 23.976 24 25 29.97
expect "OstrelEncode -size:1" 1920x1080 1280x720
expect "OstrelEncode -charset:125" 1250 1251 1252 1253 1254 1255 1256 1257 1258
expect "OstrelVobSub -size:720x4" 720x480
expect "OstrelHTML -title:" all
expect "OstrelOCR -track:" all
expect "OstrelVobSub -palette:mo" movie.txt movie.sup
expect "OstrelOCR -lang:" deu eng
expect "OstrelOCR -format:v" vtt
expect "OstrelOCR -format:srt," srt,vtt srt,ass srt,vtt,ass
expect "OstrelOCR -h" -help -hi:
expect "OstrelOCR -hi:" drop keep
expect "OstrelOCR -review -LANG:e" eng
expect "OstrelHTML -d:f" folder
expect "OstrelVobSub -o:mo" movie.txt movie.sup
# A blank after the colon: the next word is a file again.
expect "OstrelEncode -p: mo" movie.txt
# Files by extension, in any case, and folders.
expect "OstrelEncode " folder movie.txt film.srt LOUD.SRT
expect "OstrelEncode -nolog " folder movie.txt film.srt LOUD.SRT
expect "OstrelDecode " folder movie.sup subs.idx disc.ISO film.mkv clip.M2TS
expect "OstrelEncode d"
expect "OstrelHTML m" movie.sup
expect "OstrelVobSub s" subs.idx
expect "OstrelOCR -review f" folder film.mkv

echo "bash completion: $((checks - failures)) passed, $failures failed"
((failures == 0))
