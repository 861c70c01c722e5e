// SPDX-License-Identifier: GPL-3.0-or-later
// The style sheet and the script of the review page, written into the page
// itself so that it works from a file, offline.
#pragma once

namespace ostrel::ocr {

// The page's CSS.
extern const char ReviewPageStyle[];

// The page's JavaScript. It reads the JSON block with id "entries" and puts
// a field for each entry into its row ("entry-N"); it saves the text made
// from the fields in the block's format as the writer makes it (the head,
// then each entry from its time part, top switch and lines, see
// output_formats.h; CR LF line ends, UTF-8 without a byte-order mark), and
// keeps edits in the browser's local storage under the file's name and the
// stream's digest.
extern const char ReviewPageScript[];

}  // namespace ostrel::ocr
