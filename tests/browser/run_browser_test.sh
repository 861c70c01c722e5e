#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs one browser test script of this folder in Debian's Chromium, driven
# by puppeteer-core (installed here from package-lock.json when missing).
# Exits 77, which CTest counts as skipped, when node or chromium is missing.
# Usage: run_browser_test.sh TEST_SCRIPT ARGUMENTS...
#        run_browser_test.sh --installed   (status 0 when the pinned
#                                           puppeteer-core is installed)
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
chromium=/usr/bin/chromium

# True when node_modules holds the version of puppeteer-core that
# package.json names.
modules_installed() {
    (cd "$here" && node -e '
        const fs = require("fs");
        const wanted = require("./package.json").dependencies["puppeteer-core"];
        const file = "./node_modules/puppeteer-core/package.json";
        process.exit(fs.existsSync(file) && require(file).version === wanted ? 0 : 1);') 2>/dev/null
}

if [[ ${1-} == --installed ]]; then
    modules_installed
    exit
fi

if ! command -v node >/dev/null; then
    echo "skipped: node is missing (the machine's Node.js runs the browser tests)"
    exit 77
fi
if [[ ! -x $chromium ]]; then
    echo "skipped: $chromium is missing (scripts/install-deps.sh installs the Debian package chromium)"
    exit 77
fi
if ! modules_installed; then
    echo "installing puppeteer-core into $here/node_modules"
    (cd "$here" && npm ci --no-audit --no-fund --loglevel=error)
fi
export OSTREL_CHROMIUM=$chromium
exec node "$here/$1" "${@:2}"
