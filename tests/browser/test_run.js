// SPDX-License-Identifier: GPL-3.0-or-later
// Runs one browser test's main function: it passes when main resolves, and
// fails (exit status 1) when main rejects or does not end in `timeoutMs`.
"use strict";

function runBrowserTest(name, main, timeoutMs) {
  const timer = setTimeout(() => {
    console.error(`${name}: no end after ${timeoutMs} ms`);
    process.exit(1);
  }, timeoutMs);
  main().then(() => clearTimeout(timer), (error) => {
    console.error(error && error.stack ? error.stack : error);
    console.log(`${name}: 0 passed, 1 failed`);
    process.exit(1);
  });
}

module.exports = {runBrowserTest};
