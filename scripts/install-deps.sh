#!/usr/bin/env bash
# Installs the Debian packages that building, testing and running need,
# when any of them is missing.
set -euo pipefail

packages=(
  cmake ninja-build g++ pkg-config
  libfreetype-dev libharfbuzz-dev libfribidi-dev libfontconfig-dev
  libpng-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  fonts-liberation2 fonts-dejavu-core fonts-noto-cjk
  ffmpeg mkvtoolnix
  # text recognition: the engine's library, its English, French and German
  # data (the tests read prose in each), and its command-line program (the
  # measurements compare against it)
  libtesseract-dev tesseract-ocr-eng tesseract-ocr-fra tesseract-ocr-deu tesseract-ocr
  # sub-pictures of another authoring tool (spumux) for the OCR tests
  dvdauthor
  # fuzz targets: clang and its fuzzer and sanitizer runtimes
  clang libclang-rt-14-dev
  # memory measurements of whole program runs in the tests
  time
  # manual pages (formatted by the tests, found by man) and the Debian
  # package (cpack finds the libraries with dpkg-shlibdeps and file)
  groff-base man-db dpkg-dev file
)

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$package")
  fi
done

if ((${#missing[@]} == 0)); then
  exit 0
fi

echo "Installing: ${missing[*]}"
sudo_cmd=()
if [[ $(id -u) -ne 0 ]]; then
  sudo_cmd=(sudo)
fi
"${sudo_cmd[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
