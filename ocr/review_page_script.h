// SPDX-License-Identifier: GPL-3.0-or-later
// The style sheet and the script of the review page, written into the page
// itself so that it works from a file, offline.
#pragma once

namespace ostrel::ocr {

// The page's CSS.
extern const char ReviewPageStyle[];

// The page's JavaScript. It reads the JSON block with id "entries" and puts
// a field for each entry into its row ("entry-N"); it saves the SubRip text
// made from the fields as the writer makes it (number, time line, {\an8}
// before the first line of a top entry, the text lines, an empty line; CR LF
// line ends, UTF-8 without a byte-order mark), and keeps edits in the
// browser's local storage under the SubRip name and the stream's digest.
extern const char ReviewPageScript[];

}  // namespace ostrel::ocr
