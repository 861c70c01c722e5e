// SPDX-License-Identifier: GPL-3.0-or-later
// Telling the kinds of file apart by their first bytes.
#include "supkit/file_kind.h"

#include <algorithm>
#include <array>

#include "platform/ascii_text.h"
#include "supkit/vobsub_index.h"

namespace ostrel {
namespace {

constexpr std::array<std::uint8_t, 8> PngSignature = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
constexpr std::array<std::uint8_t, 4> PackStart = {0x00, 0x00, 0x01, 0xBA};
constexpr std::size_t BinaryProbeBytes = 16;

template <std::size_t N>
bool BeginsWith(std::span<const std::uint8_t> head, const std::array<std::uint8_t, N>& mark) {
    return head.size() >= N && std::equal(mark.begin(), mark.end(), head.begin());
}

bool BeginsWithLetters(std::span<const std::uint8_t> head, char a, char b) {
    return head.size() >= 2 && head[0] == static_cast<std::uint8_t>(a) && head[1] == static_cast<std::uint8_t>(b);
}

// Text never holds control bytes other than tab, line ends and form feed:
// "SP", "PG" or "BM" followed by them is a binary header, not a word.
bool HasBinaryBytes(std::span<const std::uint8_t> head) {
    const std::size_t count = std::min(head.size(), BinaryProbeBytes);
    return std::any_of(head.begin(), head.begin() + static_cast<std::ptrdiff_t>(count), [](std::uint8_t b) {
        return b < 0x20 && b != '\t' && b != '\n' && b != '\r' && b != '\f';
    });
}

}  // namespace

FileKind KindOfContent(std::span<const std::uint8_t> head) {
    if (head.empty()) return FileKind::Empty;
    if (BeginsWith(head, PngSignature)) return FileKind::PngPicture;
    if (BeginsWith(head, PackStart)) return FileKind::VobSubPacks;
    if (LooksLikeVobSubIndex(head)) return FileKind::VobSubIndex;
    if (!HasBinaryBytes(head)) return FileKind::Text;
    if (BeginsWithLetters(head, 'S', 'P')) return FileKind::SupStream;
    if (BeginsWithLetters(head, 'P', 'G')) return FileKind::PgsStream;
    if (BeginsWithLetters(head, 'B', 'M')) return FileKind::BmpPicture;
    return FileKind::Other;
}

std::string LowerExtension(const std::string& path) {
    const std::size_t slash = path.find_last_of("/\\");
    const std::size_t dot = path.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
    return platform::AsciiLowerCopy(path.substr(dot + 1));
}

}  // namespace ostrel
