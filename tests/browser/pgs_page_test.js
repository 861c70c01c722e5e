// SPDX-License-Identifier: GPL-3.0-or-later
// OstrelHTML's page of a PGS stream in a real browser: a stream of two
// display sets (a framed object shown, then the screen cleared) written
// here segment by segment, its page made by the real OstrelHTML with
// -bitmap, opened from its file: it loads without errors, its picture loads
// with the object's size, and each set has its section.
// Usage: node pgs_page_test.js OSTREL_HTML
// (run through run_browser_test.sh, which finds Chromium and puppeteer-core).
"use strict";

const assert = require("node:assert/strict");
const childProcess = require("node:child_process");
const fs = require("node:fs");
const os = require("node:os");
const path = require("node:path");
const url = require("node:url");
const puppeteer = require("puppeteer-core");
const {runBrowserTest} = require("./test_run.js");

const [htmlProgram] = process.argv.slice(2);
const chromium = process.env.OSTREL_CHROMIUM || "/usr/bin/chromium";
const TestTimeoutMs = 120000;
const Width = 40;
const Height = 10;

// Big-endian bytes of each value, `size` bytes each.
function big(size, ...values) {
  const bytes = [];
  for (const value of values) {
    for (let shift = 8 * (size - 1); shift >= 0; shift -= 8) bytes.push((value >>> shift) & 0xff);
  }
  return bytes;
}

function segment(type, pts, payload) {
  return [0x50, 0x47, ...big(4, pts, 0), type, ...big(2, payload.length), ...payload];
}

// A frame of entry 2 (black) around entry 1 (white), run-length coded line
// by line: runs of one or two pixels as they stand, longer ones as 0, 0x80 | n, entry.
function framedObject() {
  const rle = [];
  for (let y = 0; y < Height; ++y) {
    if (y === 0 || y === Height - 1) rle.push(0x00, 0x80 | Width, 2);
    else rle.push(2, 0x00, 0x80 | (Width - 2), 1, 2);
    rle.push(0x00, 0x00);
  }
  return rle;
}

function pgsStream() {
  const shown = 90000;
  const cleared = 270000;
  const rle = framedObject();
  return Buffer.from([
    ...segment(0x16, shown, [...big(2, 1920, 1080), 0x10, ...big(2, 0), 0x80, 0x00, 0x00, 1,
                             ...big(2, 0), 0x00, 0x00, ...big(2, 900, 950)]),
    ...segment(0x17, shown, [1, 0, ...big(2, 900, 950, Width, Height)]),
    ...segment(0x14, shown, [0, 0, 0, 16, 128, 128, 0, 1, 235, 128, 128, 255, 2, 16, 128, 128, 255]),
    ...segment(0x15, shown, [...big(2, 0), 0, 0xc0, ...big(3, rle.length + 4), ...big(2, Width, Height), ...rle]),
    ...segment(0x80, shown, []),
    ...segment(0x16, cleared, [...big(2, 1920, 1080), 0x10, ...big(2, 1), 0x00, 0x00, 0x00, 0]),
    ...segment(0x80, cleared, []),
  ]);
}

async function main() {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), "ostrel_pgs_page_"));
  let browser = null;
  try {
    fs.writeFileSync(path.join(folder, "movie.sup"), pgsStream());
    const result = childProcess.spawnSync(htmlProgram, ["-bitmap", "movie.sup"], {cwd: folder, encoding: "utf8"});
    assert.equal(result.status, 0, `OstrelHTML failed:\n${result.stdout}${result.stderr}`);
    browser = await puppeteer.launch({
      executablePath: chromium,
      headless: true,
      userDataDir: path.join(folder, "profile"),
      args: ["--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
             "--disable-component-update", "--disable-sync"],
      defaultViewport: {width: 1200, height: 800},
    });
    const page = await browser.newPage();
    const errors = [];
    page.on("pageerror", (error) => errors.push(String(error)));
    page.on("console", (message) => { if (message.type() === "error") errors.push(message.text()); });
    page.on("requestfailed", (request) => errors.push(`${request.url()}: ${request.failure().errorText}`));
    await page.goto(url.pathToFileURL(path.join(folder, "movie.html")).href, {waitUntil: "load"});
    const pictures = await page.$$eval("img", (images) => images.map((image) => ({
      complete: image.complete, width: image.naturalWidth, height: image.naturalHeight})));
    assert.deepEqual(pictures, [{complete: true, width: Width, height: Height}], "the set's picture");
    const text = await page.evaluate(() => document.body.innerText);
    assert.match(text, /# 1\s+Address = 00000000, PTS = 90000 \[00:00:01:00\]/);
    assert.match(text, /# 2\s+Address = [0-9A-F]{8}, PTS = 270000 \[00:00:03:00\]/);
    assert.match(text, /Screen cleared at \[00:00:03:00\]/);
    assert.deepEqual(errors, [], "errors in the page");
    console.log("PGS page: 1 passed, 0 failed");
  } finally {
    if (browser) await browser.close();
    fs.rmSync(folder, {recursive: true, force: true});
  }
}

runBrowserTest("PGS page", main, TestTimeoutMs);
