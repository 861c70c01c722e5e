#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the Debian packages that building, testing and running need,
# when any of them is missing, and the npm package of the browser tests.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
  cmake ninja-build g++ pkg-config
  libfreetype-dev libharfbuzz-dev libfribidi-dev libfontconfig-dev
  libpng-dev
  # colour reduction of pictures with more colours than a PGS palette holds
  libimagequant-dev
  # the JSON Lines of library runs (-json), and GNU parallel, which the
  # tests run the README's recipe for several machines with
  nlohmann-json3-dev parallel
  libgtest-dev libgmock-dev libbenchmark-dev
  fonts-liberation2 fonts-dejavu-core fonts-noto-cjk
  ffmpeg mkvtoolnix
  # DVD-Video discs: the library that reads them, and the tools the tests
  # make small discs with and compare against (dvdauthor's spumux also draws
  # the sub-pictures of another authoring tool for the OCR tests)
  libdvdread-dev dvdauthor genisoimage lsdvd
  # video files (Matroska, MP4, transport and program streams): FFmpeg's
  # libraries read their subtitle tracks (mkvtoolnix and ffmpeg above make
  # the tests' files)
  libavformat-dev libavcodec-dev libavutil-dev
  # Blu-ray folders and images: the library that reads their playlists, and
  # its bd_info, which the tests check their small Blu-ray folders with
  libbluray-dev libbluray-bin
  # text recognition: the engine's library, its English, French and German
  # data (the tests read prose in each), and its command-line program (the
  # measurements compare against it); the data of the languages of other
  # scripts, among which the tests choose a stream's script and language,
  # and its script detection data
  libtesseract-dev tesseract-ocr-eng tesseract-ocr-fra tesseract-ocr-deu tesseract-ocr
  tesseract-ocr-spa tesseract-ocr-rus tesseract-ocr-heb tesseract-ocr-ara tesseract-ocr-ell
  tesseract-ocr-chi-sim tesseract-ocr-chi-tra tesseract-ocr-osd
  # the sanitizer build and the fuzz targets: clang, its fuzzer and
  # sanitizer runtimes and its linker (three times faster on their
  # programs); a compiler cache for builds after the first
  clang libclang-rt-14-dev lld ccache
  # memory measurements of whole program runs in the tests
  time
  # manual pages (formatted by the tests, found by man) and the Debian
  # package (cpack finds the libraries with dpkg-shlibdeps and file; the
  # release build takes dpkg-buildflags' flags; lintian checks the package)
  groff-base man-db dpkg-dev file lintian
  # browser tests of the review page (driven from the machine's Node.js)
  chromium
)

# puppeteer-core for the browser tests, as tests/browser/package-lock.json
# pins it (unless that version is there already); it drives Debian's
# Chromium and downloads no browser of its own.
install_browser_test_modules() {
  if ! command -v npm >/dev/null; then
    echo "npm is missing: the browser tests cannot install puppeteer-core"
    return
  fi
  if bash tests/browser/run_browser_test.sh --installed; then
    return
  fi
  echo "Installing puppeteer-core into tests/browser/node_modules"
  (cd tests/browser && npm ci --no-audit --no-fund --loglevel=error)
}

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$package")
  fi
done

if ((${#missing[@]} == 0)); then
  install_browser_test_modules
  exit 0
fi

echo "Installing: ${missing[*]}"
sudo_cmd=()
if [[ $(id -u) -ne 0 ]]; then
  sudo_cmd=(sudo)
fi
"${sudo_cmd[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
install_browser_test_modules
