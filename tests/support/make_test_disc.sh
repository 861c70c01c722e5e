#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the small DVD-Video disc the disc tests read, with the real
# authoring tools: ffmpeg for the video, spumux for the sub-pictures (from
# SubRip text, drawn with a font of the folder given), dvdauthor for the
# VIDEO_TS folder and genisoimage for the image.
#
#   make_test_disc.sh OUT FONT_FOLDER
#
# For benchmarks the first VOB of title 1 can be made longer and richer:
# OSTREL_DISC_SECONDS (default 4) sets its length, with an English subtitle
# every 4 s to its end, and OSTREL_DISC_BITRATE its video bit rate (default
# 200k of a plain colour; when given, a moving test picture, which takes
# the bits a film would).
#
# OUT/DISC/VIDEO_TS  the folder; OUT/disc.iso  the same disc as an image;
# OUT/*.srt           the SubRip each stream was made from.
#
# Title set 1 (4:3, PAL), two titles:
#   title 1  one PGC of two VOBs of 4 s and 3 s whose time stamps both
#            start at the same value; a chapter mark at 2 s of the first
#            makes three cells: 1 and 2 of the first VOB, 3 the second;
#            streams: 0 "en" normal, 1 "de" forced (every show forced);
#   title 2  one VOB of 2 s with the same two streams.
# Title set 2 (16:9, PAL), title 3: one VOB of 3 s, one logical stream
#   "fr" (director's comments) whose letterbox form is physical stream 0
#   and whose wide form is physical stream 1.
set -euo pipefail

out=$1
fonts=$2
mkdir -p "$out"
cd "$out"
work=$out/work
mkdir -p "$work"

cat >"$work/fonts.conf" <<CONF
<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "fonts.dtd">
<fontconfig><dir>$fonts</dir><cachedir>$work/fontcache</cachedir></fontconfig>
CONF
export FONTCONFIG_FILE=$work/fonts.conf

first_seconds=${OSTREL_DISC_SECONDS:-4}
rate=(-b:v 200k -maxrate 400k -bufsize 224k)

picture=color

# video NAME SECONDS ASPECT COLOUR: a plain colour at a low bit rate (or the
# test picture at the rate asked for).
video() {
  local source="color=c=$4:s=720x576:r=25:d=$2"
  if [[ $picture == test ]]; then source="testsrc2=s=720x576:r=25:d=$2"; fi
  ffmpeg -nostdin -v fatal -f lavfi -i "$source" -an -target pal-dvd \
    -aspect "$3" "${rate[@]}" -y "$work/$1.mpg"
}

# subtitles IN OUT STREAM SRT [force]: IN with the SubRip drawn into
# sub-picture stream STREAM.
subtitles() {
  local force=""
  if [[ ${5:-} == force ]]; then force=' force="yes"'; fi
  cat >"$work/$3.$4.xml" <<XML
<subpictures format="PAL"><stream><textsub filename="$out/$4" characterset="UTF-8" fontsize="36.0"
 font="DejaVu Sans" horizontal-alignment="center" movie-fps="25" subtitle-fps="25"$force/></stream></subpictures>
XML
  spumux -s "$3" "$work/$3.$4.xml" <"$work/$1.mpg" >"$work/$2.mpg" 2>"$work/$2.log"
}

srt() { printf '%b' "$2" >"$out/$1"; }

# Title 1, first cell (4 s) and second cell (3 s); title 2 (2 s).
srt t1a.en.srt '1\n00:00:00,800 --> 00:00:01,600\nHello there\n\n2\n00:00:02,000 --> 00:00:03,120\nA second line\nthat is long enough to need two packs\n\n'
srt t1a.de.srt '1\n00:00:01,000 --> 00:00:02,500\nHallo\n\n'
srt t1b.en.srt '1\n00:00:00,400 --> 00:00:01,240\nAfter the join\n\n2\n00:00:01,800 --> 00:00:02,600\nLast words\n\n'
srt t1b.de.srt '1\n00:00:00,600 --> 00:00:02,000\nNach der Naht\n\n'
srt t2.en.srt '1\n00:00:00,500 --> 00:00:01,500\nTitle two\n\n'
srt t2.de.srt '1\n00:00:00,700 --> 00:00:01,200\nTitel zwei\n\n'
srt t3.letterbox.srt '1\n00:00:00,500 --> 00:00:01,000\nLetterbox\n\n'
srt t3.wide.srt '1\n00:00:01,200 --> 00:00:02,400\nWide\n\n'

if [[ -n ${OSTREL_DISC_BITRATE:-} ]]; then
  rate=(-b:v "$OSTREL_DISC_BITRATE" -maxrate 9000k -bufsize 1835k)
  picture=test
fi
for ((cue = 3, at = 4; at + 2 < first_seconds; cue++, at += 4)); do
  printf '%d\n%02d:%02d:%02d,000 --> %02d:%02d:%02d,500\nLine %d\n\n' "$cue" $((at / 3600)) $((at / 60 % 60)) \
    $((at % 60)) $((at / 3600)) $((at / 60 % 60)) $((at % 60 + 1)) "$cue" >>"$out/t1a.en.srt"
done
video t1a "$first_seconds" 4:3 navy
rate=(-b:v 200k -maxrate 400k -bufsize 224k)
picture=color
video t1b 3 4:3 darkgreen
video t2 2 4:3 maroon
video t3 3 16:9 black
subtitles t1a t1a.0 0 t1a.en.srt && subtitles t1a.0 t1a.1 1 t1a.de.srt force
subtitles t1b t1b.0 0 t1b.en.srt && subtitles t1b.0 t1b.1 1 t1b.de.srt force
subtitles t2 t2.0 0 t2.en.srt && subtitles t2.0 t2.1 1 t2.de.srt force
subtitles t3 t3.0 0 t3.letterbox.srt && subtitles t3.0 t3.1 1 t3.wide.srt

cat >"$work/dvd.xml" <<XML
<dvdauthor dest="$out/DISC">
  <vmgm/>
  <titleset>
    <titles>
      <video format="pal" aspect="4:3"/>
      <subpicture lang="en" content="normal"/>
      <subpicture lang="de" content="forced"/>
      <pgc><vob file="$work/t1a.1.mpg" chapters="0,2"/><vob file="$work/t1b.1.mpg"/></pgc>
      <pgc><vob file="$work/t2.1.mpg"/></pgc>
    </titles>
  </titleset>
  <titleset>
    <titles>
      <video format="pal" aspect="16:9" widescreen="nopanscan"/>
      <subpicture lang="fr" content="director">
        <stream mode="widescreen" id="1"/>
        <stream mode="letterbox" id="0"/>
      </subpicture>
      <pgc><vob file="$work/t3.1.mpg"/></pgc>
    </titles>
  </titleset>
</dvdauthor>
XML
rm -rf "$out/DISC"
VIDEO_FORMAT=PAL dvdauthor -x "$work/dvd.xml" >"$work/dvdauthor.log" 2>&1
genisoimage -quiet -dvd-video -V OSTREL_TEST -o "$out/disc.iso" "$out/DISC" 2>"$work/genisoimage.log"
