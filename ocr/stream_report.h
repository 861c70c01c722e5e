// SPDX-License-Identifier: GPL-3.0-or-later
// The lists a person checks after a stream is read, as notes of the
// input's outcome (the driver prints them on standard error): blocks that
// show nothing, entries with doubtful words, and pictures that get no entry
// (with the reason).
#pragma once

#include <string>
#include <vector>

#include "frontend/command_line.h"
#include "ocr/picture_record.h"

namespace ostrel::ocr {

// Lists the blocks of the stream (`streamName`) that have no show command.
void ListBlocksWithoutShow(const std::string& streamName, const std::vector<int>& blockNumbers, FileOutcome* outcome);

// Lists the entries of `subRipPath` whose words include doubtful ones.
void ListDoubtfulEntries(const std::string& subRipPath, const std::vector<PictureRecord>& pictures,
                         FileOutcome* outcome);

// Lists the pictures of the stream that get no entry, and why.
void ListPicturesWithoutEntry(const std::string& streamName, const std::vector<PictureRecord>& pictures,
                              FileOutcome* outcome);

// The picture's lines joined by " | ", each doubtful word in [brackets].
std::string MarkedText(const PictureRecord& picture);

}  // namespace ostrel::ocr
