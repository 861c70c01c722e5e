#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Writes the seeds of dvd_ifo_fuzz into FOLDER: the IFO files of the tests'
# disc (made by tests/support/make_test_disc.sh with the real authoring
# tools), VIDEO_TS.IFO followed by the IFOs of its title sets, as the target
# cuts them. Without the tools the folder stays empty and the fuzzer starts
# from its dictionary.
#
#   make_dvd_seeds.sh FOLDER
set -euo pipefail

out=$1
here=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$out"
for tool in ffmpeg spumux dvdauthor genisoimage; do
  if ! command -v "$tool" >/dev/null; then
    echo "make_dvd_seeds.sh: $tool is not installed, no DVD seeds" >&2
    exit 0
  fi
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/fonts"
ln -s /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf "$work/fonts/"
if ! bash "$here/../tests/support/make_test_disc.sh" "$work/disc" "$work/fonts" >"$work/log" 2>&1; then
  echo "make_dvd_seeds.sh: the test disc could not be made, no DVD seeds" >&2
  exit 0
fi
ifo=$work/disc/DISC/VIDEO_TS
cat "$ifo/VIDEO_TS.IFO" "$ifo/VTS_01_0.IFO" "$ifo/VTS_02_0.IFO" >"$out/two_title_sets"
cat "$ifo/VIDEO_TS.IFO" "$ifo/VTS_01_0.IFO" >"$out/one_title_set"
cp "$ifo/VIDEO_TS.IFO" "$out/manager_only"
