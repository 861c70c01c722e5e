// SPDX-License-Identifier: GPL-3.0-or-later
// What kind of file a path holds, judged by its first bytes: a sub-picture
// stream, a VobSub index or its packs, a PGS stream, a picture, plain text,
// or nothing at all. The programs that read one kind use it to name another
// kind they are given by mistake.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace ostrel {

enum class FileKind { Empty, Text, SupStream, VobSubIndex, VobSubPacks, PgsStream, PngPicture, BmpPicture, Other };

// The first bytes this judgement needs (more are allowed).
constexpr std::size_t FileKindHeadBytes = 64;

// The kind of a file that begins with `head` (the whole file when shorter).
// Text is text by its bytes alone: a file that holds no control bytes in
// its first bytes (a MicroDVD ".sub", a SubRip file, prose) is Text.
FileKind KindOfContent(std::span<const std::uint8_t> head);

// The path's extension after its last dot, in ASCII lower case, without the
// dot; empty when it has none.
std::string LowerExtension(const std::string& path);

}  // namespace ostrel
