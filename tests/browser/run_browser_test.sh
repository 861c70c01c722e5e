#!/usr/bin/env bash
# Runs one browser test script of this folder in Debian's Chromium, driven
# by puppeteer-core (installed here from package-lock.json when missing).
# Exits 77, which CTest counts as skipped, when node or chromium is missing.
# Usage: run_browser_test.sh TEST_SCRIPT ARGUMENTS...
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
chromium=/usr/bin/chromium

if ! command -v node >/dev/null; then
    echo "skipped: node is missing (the machine's Node.js runs the browser tests)"
    exit 77
fi
if [[ ! -x $chromium ]]; then
    echo "skipped: $chromium is missing (scripts/install-deps.sh installs the Debian package chromium)"
    exit 77
fi
if [[ ! -f $here/node_modules/puppeteer-core/package.json ]]; then
    echo "installing puppeteer-core into $here/node_modules"
    (cd "$here" && npm ci --no-audit --no-fund --loglevel=error)
fi
export OSTREL_CHROMIUM=$chromium
exec node "$here/$1" "${@:2}"
