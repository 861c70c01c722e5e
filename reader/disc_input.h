// SPDX-License-Identifier: GPL-3.0-or-later
// A DVD-Video disc (a VIDEO_TS folder, the folder above it, an image or a
// drive) as an input of the reading programs: which of its titles a run
// reads ("-title:N", "-title:all", else the main title), its listing for
// "-list", and one title read into streams of units with the name its
// outputs take in the current folder (the volume label, else the folder's
// name, with ".tNN" for a title other than the main one).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "frontend/command_line.h"
#include "platform/dvd_disc.h"
#include "reader/dvd_title_units.h"

namespace ostrel {

// True for a folder or a device that holds a disc: what the driver hands to
// a reading program instead of refusing it (Program::readsFolder).
bool IsDiscFolder(const std::string& path);

// A name taken from a disc or a file (a volume label, a track's language)
// as it can stand in a file name of the output folder: no separators,
// control bytes or characters that shells and other systems take for
// something else; no dot or blank at its ends (so no "..", nothing that
// leaves the folder).
std::string FileNameOf(const std::string& name);

// True when `a` is `b` but for the case of ASCII letters ("video_ts").
bool SameIgnoringCase(const std::string& a, const char* b);

// The last part of a disc's path, separators at its end dropped; `parent`
// (when given) gets the rest, empty when there is none.
std::string LastPart(std::string path, std::string* parent);

// The folder that holds a disc's VIDEO_TS or BDMV (`discFolderName`), for
// a path that names either.
std::string DiscHolderFolder(const std::string& path, const char* discFolderName);

// The stem of a disc folder's outputs in a library run (-r): beside the
// folder that holds the disc's own, and named after it
// ("Film (2001)/Film (2001)"), `fallback` where its name gives none.
std::string LibraryDiscStem(const std::string& path, const char* discFolderName, const char* fallback);

// Empty when `value` (of "-title:") is "all" or a title number from 1 on,
// else why not.
std::string TitleValueProblem(const std::string& value);

// True when the titles to read can be told without opening the disc: the
// one "-title:N" names, or the main title; not for "-title:all" and "-list".
bool TitlesNeedNoDisc(const OptionList& options);

// The titles of the disc that the run reads: the one "-title:N" names,
// every title with subtitle streams for "-title:all", else 0 for the main
// title. With "-list" none: the disc's listing is printed on standard
// output instead (with the units of the titles "-title:" names counted).
// `opened` is the disc opened (its own problems noted already), or null
// when TitlesNeedNoDisc. Problems are noted in `outcome`.
std::vector<int> DiscTitlesToRead(const OptionList& options, const platform::DvdOpenResult* opened,
                                  FileOutcome* outcome);

// One title of a disc, read.
struct DiscTitle {
    std::string outputName;   // "MOVIE" or "MOVIE.t03": the stem of its outputs, in the current folder
                              // ("Film/Film" beside the disc in a library run)
    std::array<std::uint32_t, 16> palette{};  // 0xRRGGBB
    int frameWidth = 0;
    int frameHeight = 0;
    DvdTitleUnits units;      // its streams, in the disc's order
};

// Opens the disc at `path` and notes its problems (each once, however often
// it is opened for one outcome). Its `disc` is null when it is no readable
// disc.
platform::DvdOpenResult OpenDisc(const std::string& path, FileOutcome* outcome);

// Reads title `title` (0: the main title) of the open disc, its outputs
// named for a library run (-r) when `library`. False when nothing of it can
// be read: no such title, a title without subtitle streams, a scrambled
// one. Every problem met is noted in `outcome`, those of the disc as a
// whole once however many titles are read.
bool ReadDiscTitle(const platform::DvdOpenResult& opened, int title, bool library, DiscTitle* read,
                   FileOutcome* outcome);

}  // namespace ostrel
