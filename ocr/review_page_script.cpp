// SPDX-License-Identifier: GPL-3.0-or-later
// The review page's style sheet and script.
#include "ocr/review_page_script.h"

namespace ostrel::ocr {

// The page's style sheet, inserted at %STYLE%. Each row is a three-column grid: times, picture and
// text. The entry, doubtful and block row classes come from the page builder, and edited and
// left-out come from the script. Together they give doubtful entries a yellow margin and add the
// "edited" or "left out" label after the times. The read text under a field shows only for
// doubtful entries. Fields size to their content with field-sizing, which the script checks before
// sizing them itself.
const char ReviewPageStyle[] = R"css(body{margin:0;font:15px/1.4 system-ui,sans-serif;background:#e9ecf1;color:#1d2230}
#bar{position:sticky;top:0;z-index:1;display:flex;flex-wrap:wrap;align-items:center;gap:6px 10px;padding:8px 16px;background:#fff;border-bottom:1px solid #c7ccd6;box-shadow:0 1px 4px rgba(0,0,0,.08)}
h1{font-size:1.15rem;margin:0 10px 0 0;overflow-wrap:anywhere}
button{font:inherit;padding:4px 14px;border:1px solid #8a93a6;border-radius:4px;background:#f5f6f8;color:inherit;cursor:pointer}
button:hover{background:#e8ebf0}
#save{background:#1c64d8;border-color:#1553b8;color:#fff;font-weight:600}
#save:hover{background:#1553b8}
button:disabled{opacity:.45;cursor:default}
#status{color:#4a5163}
.note{margin:8px 16px;color:#3a4152}
.keys{font-size:.9rem}
kbd{font:.85em monospace;padding:0 4px;border:1px solid #a9b0be;border-bottom-width:2px;border-radius:3px;background:#fff}
#rows{margin:4px 16px 32px;background:#fff;box-shadow:0 1px 3px rgba(0,0,0,.1)}
.row{display:grid;grid-template-columns:8.5em minmax(0,42%) minmax(16em,1fr);border-bottom:1px solid #d6dae2;content-visibility:auto;contain-intrinsic-size:auto 80px}
.row>div{padding:6px 10px;min-width:0}
.when{font-size:.85rem;color:#3a4152;border-left:5px solid transparent;align-self:stretch;display:flex;flex-direction:column;justify-content:center}
.when .end{color:#7a8193}
.doubtful .when{border-left-color:#f2a900}
.edited .when::after{content:"edited";margin-top:2px;color:#1c64d8;font-weight:600}
.left-out .when::after{content:"left out";color:#b00020}
.left-out .picture img{opacity:.35}
.picture{background:#2b2f38;display:flex;align-items:center;justify-content:center}
.picture img{display:block;max-width:100%;height:auto}
.text{align-self:center}
.edit{display:flex;align-items:flex-start;gap:8px}
textarea{flex:1;field-sizing:content;min-height:calc(2lh + 10px);box-sizing:border-box;min-width:0;font:16px/1.35 system-ui,sans-serif;padding:4px 6px;border:1px solid #a9b0be;border-radius:4px;resize:vertical;background:#fcfcfd;color:inherit}
textarea:focus{outline:2px solid #1c64d8;outline-offset:0;border-color:#1c64d8;background:#fff}
.edited textarea{border-color:#1c64d8}
label.top{white-space:nowrap;font-size:.85rem;color:#3a4152;padding-top:5px;cursor:pointer}
.read{font-size:.85rem;color:#6a7183}
.edit+.read{margin-top:3px}
.edit+.read::before{content:"read: "}
.entry:not(.doubtful) .edit+.read{display:none}
mark{background:#ffd54a;color:inherit;border-radius:2px}
.none{color:#b00020}
)css";

// Parses the JSON entries block and inserts a textarea and a top checkbox into each entry's row.
// It restores edits from local storage under a key made of the output's name and the text digest,
// so edits for another stream's text are never applied. Each input or change stores every edited
// field again and updates the status line; when storing fails, leaving the page asks first. Saving
// rebuilds the whole file from the head and the fields and downloads it under the output's name.
// An emptied field drops its entry, and the entries after it are renumbered. F8 and Shift+F8, or n
// and p outside a field, cycle through the doubtful entries.
const char ReviewPageScript[] = R"js((function () {
  "use strict";
  var data = JSON.parse(document.getElementById("entries").textContent);
  var storeKey = "ostrel-review:" + data.subRip + ":" + data.stream;
  var store = null;
  try {
    store = window.localStorage;
    store.getItem(storeKey);
  } catch (error) {
    store = null;
  }
  var fields = [];
  var current = -1;  // the field last in focus
  var allKept = true;  // the last edit reached local storage
  var status = document.getElementById("status");
  var saveButton = document.getElementById("save");
  var discardButton = document.getElementById("discard");

  function isBlank(line) {
    for (var i = 0; i < line.length; ++i) {
      if (line.charCodeAt(i) > 32) return false;
    }
    return true;
  }

  function textLines(field) {
    return field.text.value.split(/\r\n|\r|\n/).filter(function (line) { return !isBlank(line); });
  }

  function isEdited(field) {
    return field.text.value !== field.original || field.top.checked !== field.entry.top;
  }

  // One entry as the format of the page's file writes it (output_formats.h).
  function entryText(number, times, top, lines) {
    var text;
    if (data.format === "vtt") {
      text = times + (top ? " line:0" : "") + "\r\n";
      lines.forEach(function (line) { text += line + "\r\n"; });
      return text + "\r\n";
    }
    if (data.format === "ass") {
      return "Dialogue: 0," + times + ",Default,,0,0,0,," + (top ? "{\\an8}" : "") + lines.join("\\N") + "\r\n";
    }
    text = number + "\r\n" + times + "\r\n";
    lines.forEach(function (line, i) { text += (i === 0 && top ? "{\\an8}" : "") + line + "\r\n"; });
    return text + "\r\n";
  }

  // The file's text from the fields, as OstrelOCR writes it. An entry
  // whose field was emptied is left out and the entries after it numbered
  // on.
  function outputText() {
    var text = data.head;
    var number = 0;
    fields.forEach(function (field) {
      var lines = textLines(field);
      if (lines.length === 0 && field.entry.lines.length > 0) return;
      number += 1;
      text += entryText(number, field.entry.times, field.top.checked, lines);
    });
    return text;
  }

  // Makes the fields as tall as their text, wrapped lines included (at
  // least two lines), where the style sheet's field-sizing does not: all
  // heights are let go first and read in one go, so that the page is laid
  // out twice, not once per field.
  var sizedByStyle = window.CSS !== undefined && CSS.supports("field-sizing", "content");
  function fit(list) {
    if (sizedByStyle) return;
    list.forEach(function (field) { field.text.style.height = "auto"; });
    var heights = list.map(function (field) {
      return field.text.scrollHeight + field.text.offsetHeight - field.text.clientHeight;
    });
    list.forEach(function (field, i) { field.text.style.height = heights[i] + "px"; });
  }

  function show(field) {
    field.row.classList.toggle("edited", isEdited(field));
    field.row.classList.toggle("left-out", textLines(field).length === 0 && field.entry.lines.length > 0);
  }

  function showStatus(edited, kept) {
    var doubtful = fields.filter(function (field) { return field.entry.doubtful.length > 0; }).length;
    var parts = [fields.length + (fields.length === 1 ? " entry" : " entries"), doubtful + " doubtful"];
    if (edited > 0) {
      parts.push(edited + " edited" + (kept ? ", kept in this browser" :
                                       ": this browser does not keep them, save before leaving"));
    }
    status.textContent = parts.join(" \u00b7 ");
    discardButton.disabled = edited === 0;
  }

  // Keeps the edited fields in local storage (nothing when none is edited).
  function keep() {
    var edits = {};
    var edited = 0;
    fields.forEach(function (field) {
      if (!isEdited(field)) return;
      edits[field.entry.n] = {text: field.text.value, top: field.top.checked};
      edited += 1;
    });
    var kept = false;
    try {
      if (edited > 0) store.setItem(storeKey, JSON.stringify({edits: edits}));
      else store.removeItem(storeKey);
      kept = true;
    } catch (error) {
      kept = false;
    }
    allKept = kept;
    showStatus(edited, kept);
  }

  function restore() {
    var kept = null;
    try {
      kept = JSON.parse(store.getItem(storeKey));
    } catch (error) {
      kept = null;
    }
    if (!kept || typeof kept.edits !== "object" || kept.edits === null) return;
    fields.forEach(function (field) {
      var edit = kept.edits[field.entry.n];
      if (!edit || typeof edit.text !== "string") return;
      field.text.value = edit.text;
      field.top.checked = edit.top === true;
    });
  }

  function makeField(entry, index) {
    var row = document.getElementById("entry-" + entry.n);
    var cell = row.querySelector(".text");
    var box = document.createElement("div");
    box.className = "edit";
    var text = document.createElement("textarea");
    text.setAttribute("aria-label", "Entry " + entry.n);
    text.rows = 2;
    text.placeholder = "empty: left out of " + data.subRip;
    text.value = entry.lines.join("\n");
    var label = document.createElement("label");
    label.className = "top";
    label.title = "{\\an8}: the entry stands at the top of the frame";
    var top = document.createElement("input");
    top.type = "checkbox";
    top.checked = entry.top;
    label.appendChild(top);
    label.appendChild(document.createTextNode(" top"));
    box.appendChild(text);
    box.appendChild(label);
    cell.insertBefore(box, cell.firstChild);
    var field = {entry: entry, row: row, text: text, top: top, original: text.value};
    text.addEventListener("input", function () {
      show(field);
      fit([field]);
      keep();
    });
    top.addEventListener("change", function () { show(field); keep(); });
    text.addEventListener("focus", function () { current = index; });
    return field;
  }

  // Puts the focus in the field, its first doubtful word selected.
  function visit(index) {
    var field = fields[index];
    field.row.scrollIntoView({block: "center"});
    field.text.focus({preventScroll: true});
    var word = field.entry.doubtful[0];
    var at = word === undefined ? -1 : field.text.value.indexOf(word);
    if (at >= 0) field.text.setSelectionRange(at, at + word.length);
    else field.text.setSelectionRange(0, 0);
    current = index;
  }

  // The next doubtful entry after the current one (step 1) or before it
  // (step -1), round the end of the page.
  function jump(step) {
    var count = fields.length;
    var from = current >= 0 ? current : (step > 0 ? -1 : count);
    for (var k = 1; k <= count; ++k) {
      var index = ((from + step * k) % count + count) % count;
      if (fields[index].entry.doubtful.length > 0) {
        visit(index);
        return;
      }
    }
  }

  function save() {
    var types = {srt: "application/x-subrip", vtt: "text/vtt", ass: "text/x-ssa"};
    var blob = new Blob([outputText()], {type: types[data.format] || "text/plain"});
    var link = document.createElement("a");
    link.href = URL.createObjectURL(blob);
    link.download = data.subRip;
    link.hidden = true;
    document.body.appendChild(link);
    link.click();
    window.setTimeout(function () {
      URL.revokeObjectURL(link.href);
      link.remove();
    }, 60000);
  }

  function discard() {
    var edited = fields.filter(isEdited).length;
    if (edited === 0) return;
    if (!window.confirm("Discard the edits of " + edited + (edited === 1 ? " entry?" : " entries?"))) return;
    fields.forEach(function (field) {
      field.text.value = field.original;
      field.top.checked = field.entry.top;
      show(field);
    });
    fit(fields);
    keep();
  }

  function isTyping(target) {
    return target instanceof HTMLTextAreaElement ||
           (target instanceof HTMLInputElement && target.type !== "checkbox") ||
           (target instanceof HTMLElement && target.isContentEditable);
  }

  document.addEventListener("keydown", function (event) {
    if (event.key === "F8" && !event.ctrlKey && !event.altKey && !event.metaKey) {
      event.preventDefault();
      jump(event.shiftKey ? -1 : 1);
    } else if ((event.ctrlKey || event.metaKey) && !event.altKey && (event.key === "s" || event.key === "S")) {
      event.preventDefault();
      save();
    } else if (!event.ctrlKey && !event.altKey && !event.metaKey && !isTyping(event.target) &&
               (event.key === "n" || event.key === "p")) {
      event.preventDefault();
      jump(event.key === "n" ? 1 : -1);
    }
  });

  fields = data.entries.map(makeField);
  restore();
  fields.forEach(show);
  fit(fields);
  var resizing = 0;
  window.addEventListener("resize", function () {
    window.clearTimeout(resizing);
    resizing = window.setTimeout(function () { fit(fields); }, 100);
  });
  allKept = store !== null;
  showStatus(fields.filter(isEdited).length, allKept);
  window.addEventListener("beforeunload", function (event) {
    if (!allKept && fields.some(isEdited)) event.preventDefault();
  });
  saveButton.addEventListener("click", save);
  discardButton.addEventListener("click", discard);
  saveButton.hidden = false;
  discardButton.hidden = false;
})();
)js";

}  // namespace ostrel::ocr
