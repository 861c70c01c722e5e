#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the Debian package of the suite from the optimised build: only the
# five programs are built, then cpack installs them with their manual pages,
# bash completion and README under /usr and packs them, with the libraries
# they link found by dpkg-shlibdeps. Prints the package's path last.
set -euo pipefail
cd "$(dirname "$0")/.."

programs=(OstrelEncode OstrelDecode OstrelHTML OstrelVobSub OstrelOCR)
out=out/package

scripts/install-deps.sh
cmake --preset release >/dev/null
cmake --build --preset release --target "${programs[@]}"

rm -rf "$out"
mkdir -p "$out"
cpack --config build/release/CPackConfig.cmake -B "$PWD/$out"
rm -rf "$out/_CPack_Packages"

packages=("$out"/ostrel_*.deb)
if [[ ${#packages[@]} -ne 1 || ! -f ${packages[0]} ]]; then
  echo "package.sh: cpack made no ostrel_*.deb in $out" >&2
  exit 1
fi
echo "${packages[0]}"
