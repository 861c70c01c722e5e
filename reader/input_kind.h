// SPDX-License-Identifier: GPL-3.0-or-later
// The kinds of input the reading programs tell apart: those that hold
// subtitles and are read, and those that are refused with a message that
// names them. Which kind a path is, is decided once, by the table of probes
// in input_probes.h.
#pragma once

namespace ostrel {

enum class InputKind {
    // Read as streams of units.
    DvdSup,       // a ".sup" of DVD sub-picture blocks ("SP")
    PgsSup,       // a Blu-ray presentation graphics ".sup" (segments marked "PG")
    VobSubIndex,  // a VobSub index, its ".sub" beside it
    DvdDisc,      // a DVD-Video disc: a VIDEO_TS folder, the folder above it, an image, a drive
    BluRayDisc,   // a Blu-ray disc: a BDMV folder, the folder above it, an image
    VideoFile,    // a video file: Matroska, MP4/MOV, MPEG-TS/M2TS, an MPEG program stream (a lone VOB among them)
    // Refused: they hold no subtitles the programs read.
    Unopened,     // a file that cannot be opened
    Empty,        // a file of no bytes
    DvdIfo,       // a DVD-Video disc's .IFO given alone
    DvdVob,       // a DVD-Video disc's .VOB given alone, holding no subtitle stream
    VobSubPacks,  // a VobSub ".sub" given without its index
    PngPicture,
    BmpPicture,
    Text,         // plain text: a text subtitle format, prose
    Other,        // bytes that do not begin with a block
};

}  // namespace ostrel
