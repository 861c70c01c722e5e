// SPDX-License-Identifier: GPL-3.0-or-later
// The review page of OstrelOCR in a real browser: a stream encoded by the
// real OstrelEncode (an upright entry, one at the top, an italic one, and
// words the engine should doubt), read by the real OstrelOCR with -review,
// the page opened from its file. Saving it unedited gives OstrelOCR's
// SubRip file byte for byte; edits (text beyond ASCII, the top switch, an
// emptied field) are saved as SubRip text, survive a reload through local
// storage and can be discarded; F8, Shift+F8 and n move the focus between
// the doubtful entries. A run whose first format is ASS gives a page that
// saves ASS: unedited the file OstrelOCR wrote, the top switch as {\an8}.
// Usage: node review_page_test.js OSTREL_ENCODE OSTREL_OCR
// (run through run_browser_test.sh, which finds Chromium and puppeteer-core).
// With OSTREL_SCREENSHOTS=folder it leaves pictures of the page there.
"use strict";

const assert = require("node:assert/strict");
const childProcess = require("node:child_process");
const fs = require("node:fs");
const os = require("node:os");
const path = require("node:path");
const url = require("node:url");
const puppeteer = require("puppeteer-core");
const {runBrowserTest} = require("./test_run.js");

const [encodeProgram, ocrProgram] = process.argv.slice(2);
const chromium = process.env.OSTREL_CHROMIUM || "/usr/bin/chromium";
const screenshots = process.env.OSTREL_SCREENSHOTS;
const TestTimeoutMs = 150000;
const DownloadTimeoutMs = 20000;

// The encoder's source: frames at 25 fps, settings between the subtitles.
const Source = [
  "{25}{100}Mind the gap, please.",
  "OnTop=1",
  "{125}{200}Nobody had seen the ferry|since Tuesday.",
  "OnTop=0",
  "FontStyle=ITALIC",
  "{225}{300}I went there yesterday.",
  "FontStyle=REGULAR",
  "{325}{400}Look at \u00a4\u00a4\u00a4 now.",
  "{425}{500}Some \u00de\u00fe\u00d0\u00f0\u014a text.",
  "{525}{600}We should ask the keeper.",
  "",
].join("\n");

function run(program, args, folder) {
  const result = childProcess.spawnSync(program, args, {
    cwd: folder,
    env: {...process.env, USERPROFILE: folder},
    encoding: "utf8",
  });
  assert.equal(result.status, 0, `${path.basename(program)} ${args.join(" ")} failed:\n${result.stdout}${result.stderr}`);
}

// SubRip text as entries {times, lines} and back, numbered from 1.
function entriesOf(text) {
  return text.split("\r\n\r\n").filter((block) => block.length > 0).map((block) => {
    const lines = block.split("\r\n");
    return {times: lines[1], lines: lines.slice(2)};
  });
}

function subRipOf(entries) {
  return entries.map((entry, i) => `${i + 1}\r\n${entry.times}\r\n${entry.lines.map((l) => l + "\r\n").join("")}\r\n`)
    .join("");
}

function withTimeout(promise, what) {
  let timer;
  const late = new Promise((_, reject) => {
    timer = setTimeout(() => reject(new Error(`${what}: no answer in ${DownloadTimeoutMs} ms`)), DownloadTimeoutMs);
  });
  return Promise.race([promise, late]).finally(() => clearTimeout(timer));
}

// Clicks Save (or presses Ctrl+S) and returns the bytes of the file the
// browser downloads, which must be offered as `name`.
async function save(page, cdp, downloads, how, name = "movie.srt") {
  const begun = new Promise((resolve) => cdp.once("Browser.downloadWillBegin", resolve));
  const finished = new Promise((resolve, reject) => {
    const listener = (event) => {
      if (event.state === "inProgress") return;
      cdp.off("Browser.downloadProgress", listener);
      if (event.state === "completed") resolve(event);
      else reject(new Error(`download ${event.state}`));
    };
    cdp.on("Browser.downloadProgress", listener);
  });
  if (how === "key") {
    await page.keyboard.down("Control");
    await page.keyboard.press("s");
    await page.keyboard.up("Control");
  } else {
    await page.click("#save");
  }
  const start = await withTimeout(begun, "the download's start");
  await withTimeout(finished, "the download's end");
  assert.equal(start.suggestedFilename, name);
  return fs.readFileSync(path.join(downloads, start.guid));
}

function field(number) {
  return `#entry-${number} textarea`;
}

async function replaceText(page, number, text) {
  await page.click(field(number));
  await page.keyboard.down("Control");
  await page.keyboard.press("a");
  await page.keyboard.up("Control");
  await page.keyboard.press("Backspace");
  if (text.length > 0) await page.keyboard.type(text);
}

// Where the focus is: the entry whose field has it, the selected text, and
// whether that entry's row lies inside the window below the sticky bar.
function focusState(page) {
  return page.evaluate(() => {
    const active = document.activeElement;
    const row = active && active.closest(".row");
    if (!(active instanceof HTMLTextAreaElement) || !row) return {entry: null};
    const box = row.getBoundingClientRect();
    const bar = document.getElementById("bar").getBoundingClientRect();
    return {
      entry: Number(row.id.replace("entry-", "")),
      value: active.value,
      selected: active.value.slice(active.selectionStart, active.selectionEnd),
      visible: box.top >= bar.bottom && box.bottom <= window.innerHeight,
    };
  });
}

// The doubtful entry after (step 1) or before (step -1) `from`, round the end.
function nextDoubtful(entries, from, step) {
  const count = entries.length;
  for (let k = 1; k <= count; ++k) {
    const entry = entries[(((from - 1 + step * k) % count) + count) % count];
    if (entry.doubtful.length > 0) return entry;
  }
  return null;
}

async function expectFocus(page, entry, what) {
  const state = await focusState(page);
  assert.equal(state.entry, entry.n, `${what}: the focus is not in entry ${entry.n}'s field`);
  assert.ok(state.visible, `${what}: entry ${entry.n} is not scrolled into view`);
  const word = entry.doubtful[0];
  if (state.value.includes(word)) assert.equal(state.selected, word, `${what}: the doubtful word`);
}

async function shoot(page, name) {
  if (screenshots) await page.screenshot({path: path.join(screenshots, name)});
}

async function main() {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), "ostrel_review_"));
  let browser = null;
  try {
    fs.writeFileSync(path.join(folder, "movie.txt"), Source);
    run(encodeProgram, ["movie.txt"], folder);
    run(ocrProgram, ["-review", "movie.sup"], folder);
    const written = fs.readFileSync(path.join(folder, "movie.srt"));
    const original = written.toString("utf8");
    const originalEntries = entriesOf(original);
    assert.equal(originalEntries.length, 6, original);
    assert.equal(subRipOf(originalEntries), original, "the test's own SubRip reading");
    assert.ok(originalEntries[1].lines[0].startsWith("{\\an8}"), original);
    assert.ok(originalEntries[2].lines[0].startsWith("<i>"), original);

    const downloads = path.join(folder, "downloads");
    fs.mkdirSync(downloads);
    browser = await puppeteer.launch({
      executablePath: chromium,
      headless: true,
      userDataDir: path.join(folder, "profile"),
      args: ["--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
             "--disable-component-update", "--disable-sync"],
      defaultViewport: {width: 1200, height: 500},
    });
    const cdp = await browser.target().createCDPSession();
    await cdp.send("Browser.setDownloadBehavior", {behavior: "allowAndName", downloadPath: downloads,
                                                   eventsEnabled: true});
    const page = await browser.newPage();
    const errors = [];
    page.on("pageerror", (error) => errors.push(String(error)));
    page.on("console", (message) => { if (message.type() === "error") errors.push(message.text()); });
    await page.goto(url.pathToFileURL(path.join(folder, "movie.ocr.html")).href, {waitUntil: "load"});
    const data = await page.evaluate(() => JSON.parse(document.getElementById("entries").textContent));
    assert.equal(data.entries.length, 6);
    assert.equal(await page.$eval(field(3), (text) => text.value), originalEntries[2].lines.join("\n"));
    assert.equal(await page.$eval("#entry-2 input[type=checkbox]", (box) => box.checked), true);
    await shoot(page, "review_loaded.png");

    // Unedited, the page saves what OstrelOCR wrote.
    assert.ok((await save(page, cdp, downloads, "button")).equals(written), "unedited save differs from movie.srt");

    // Edits: new text beyond ASCII placed at the top, an emptied entry.
    const newText = "Mind the gap \u2014 \u00abplease\u00bb! \ud83d\ude87";
    await replaceText(page, 1, newText);
    await page.click("#entry-1 input[type=checkbox]");
    await replaceText(page, 5, "");
    const edited = originalEntries.map((entry) => ({...entry}));
    edited[0].lines = ["{\\an8}" + newText];
    edited.splice(4, 1);
    const expected = Buffer.from(subRipOf(edited), "utf8");

    // F8 from entry 5 (the last field typed in), Shift+F8 back, then n
    // outside a field.
    const doubtful = data.entries.filter((entry) => entry.doubtful.length > 0);
    assert.ok(doubtful.length > 0, "the engine doubted no word of the stream: " + JSON.stringify(data.entries));
    const first = nextDoubtful(data.entries, 5, 1);
    await page.keyboard.press("F8");
    await expectFocus(page, first, "F8");
    await shoot(page, "review_doubtful.png");
    const back = nextDoubtful(data.entries, first.n, -1);
    await page.keyboard.down("Shift");
    await page.keyboard.press("F8");
    await page.keyboard.up("Shift");
    await expectFocus(page, back, "Shift+F8");
    await page.evaluate(() => document.activeElement.blur());
    await page.keyboard.press("n");
    await expectFocus(page, nextDoubtful(data.entries, back.n, 1), "n");

    const saved = await save(page, cdp, downloads, "key");
    assert.ok(saved.equals(expected), `edited save differs:\n${saved.toString("utf8")}\nexpected:\n${subRipOf(edited)}`);
    assert.notEqual(saved[0], 0xef, "a byte-order mark");
    assert.match(await page.$eval("#status", (status) => status.textContent), /2 edited, kept in this browser/);

    // A reload keeps the edits.
    await page.reload({waitUntil: "load"});
    assert.equal(await page.$eval(field(1), (text) => text.value), newText);
    assert.equal(await page.$eval("#entry-1 input[type=checkbox]", (box) => box.checked), true);
    assert.equal(await page.$eval(field(5), (text) => text.value), "");
    assert.equal(await page.$eval("#entry-1", (row) => row.classList.contains("edited")), true);
    assert.ok((await save(page, cdp, downloads, "button")).equals(expected), "save after reload differs");
    await shoot(page, "review_reloaded.png");

    // Discarding brings back what was read, also after a reload.
    page.once("dialog", (dialog) => dialog.accept());
    await page.click("#discard");
    assert.equal(await page.$eval(field(1), (text) => text.value), originalEntries[0].lines.join("\n"));
    assert.ok((await save(page, cdp, downloads, "button")).equals(written), "save after discarding differs");
    await page.reload({waitUntil: "load"});
    assert.equal(await page.$eval(field(5), (text) => text.value), originalEntries[4].lines.join("\n"));
    assert.equal(await page.$eval("#discard", (button) => button.disabled), true);

    // The page of a run that writes ASS first saves ASS.
    run(ocrProgram, ["-format:ass,srt", "-review", "movie.sup"], folder);
    const writtenAss = fs.readFileSync(path.join(folder, "movie.ass"));
    await page.goto(url.pathToFileURL(path.join(folder, "movie.ocr.html")).href, {waitUntil: "load"});
    assert.ok((await save(page, cdp, downloads, "button", "movie.ass")).equals(writtenAss), "unedited save differs from movie.ass");
    await page.click("#entry-1 input[type=checkbox]");
    const expectedAss = writtenAss.toString("utf8").replace(/^(Dialogue: 0,[^,]*,[^,]*,Default,,0,0,0,,)/m, "$1{\\an8}");
    assert.notEqual(expectedAss, writtenAss.toString("utf8"));
    assert.equal((await save(page, cdp, downloads, "key", "movie.ass")).toString("utf8"), expectedAss);

    assert.deepEqual(errors, [], "errors in the page");
    console.log("review page: 1 passed, 0 failed");
  } finally {
    if (browser) await browser.close();
    fs.rmSync(folder, {recursive: true, force: true});
  }
}

runBrowserTest("review page", main, TestTimeoutMs);
