// SPDX-License-Identifier: GPL-3.0-or-later
// Telling a disc's .IFO and .VOB given alone from the inputs that are read.
#include "reader/disc_files.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <string_view>
#include <vector>

#include "frontend/path_text.h"
#include "platform/file_io.h"

namespace ostrel {
namespace {

constexpr std::string_view TitleSetMark = "DVDVIDEO-VTS";
constexpr std::string_view ManagerMark = "DVDVIDEO-VMG";
constexpr std::array<std::uint8_t, 4> SystemHeaderStart = {0x00, 0x00, 0x01, 0xBB};
// An MPEG-2 pack header: 14 bytes, then as many stuffing bytes as the low
// three bits of its last byte say.
constexpr std::size_t PackHeaderSize = 14;
constexpr std::uint8_t Mpeg2Bits = 0x40;
constexpr std::uint8_t VersionMask = 0xC0;
constexpr std::uint8_t StuffingMask = 0x07;

bool BeginsWith(const std::vector<std::uint8_t>& head, std::string_view mark) {
    return head.size() >= mark.size() &&
           std::string_view(reinterpret_cast<const char*>(head.data()), mark.size()) == mark;
}

// The first pack is followed by a system header, as a disc's navigation pack is.
bool StartsWithSystemHeader(const std::vector<std::uint8_t>& head) {
    if (head.size() < PackHeaderSize || (head[4] & VersionMask) != Mpeg2Bits) return false;
    const std::size_t at = PackHeaderSize + (head[PackHeaderSize - 1] & StuffingMask);
    if (head.size() < at + SystemHeaderStart.size()) return false;
    return std::equal(SystemHeaderStart.begin(), SystemHeaderStart.end(),
                      head.begin() + static_cast<std::ptrdiff_t>(at));
}

// An index of the same name beside the file: it is that index's ".sub".
bool HasIndexBeside(const std::string& path) {
    for (const char* extension : {".idx", ".IDX"}) {
        std::string index = path;
        ChangeExtension(&index, extension);
        if (index != path && platform::CanOpenForReading(index.c_str())) return true;
    }
    return false;
}

}  // namespace

bool IsDvdIfoProbe(const InputProbe& probe) {
    return BeginsWith(probe.head, TitleSetMark) || BeginsWith(probe.head, ManagerMark);
}

bool IsLoneDvdVobProbe(const InputProbe& probe) {
    if (probe.content != FileKind::VobSubPacks || HasIndexBeside(probe.path)) return false;
    const std::string extension = LowerExtension(probe.path);
    return extension == "vob" || (extension != "sub" && StartsWithSystemHeader(probe.head));
}

std::string DiscFileRefusal(const std::string& path) {
    return "\"" + path + "\" is part of a DVD-Video disc: give the disc's folder (the one holding VIDEO_TS)";
}

}  // namespace ostrel
