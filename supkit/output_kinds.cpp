// SPDX-License-Identifier: GPL-3.0-or-later
// Judging an existing output file by its first bytes.
#include "supkit/output_kinds.h"

#include <initializer_list>
#include <vector>

#include "platform/file_system.h"
#include "supkit/file_kind.h"

namespace ostrel {
namespace {

// Names, in words for a message, what an existing output file holds when its first bytes show a
// kind other than the ones the caller accepts. ForeignUnless reads up to FileKindHeadBytes, judges
// them with KindOfContent, and returns empty for an accepted kind, an empty file or a failed read;
// the public functions supply the accepted kinds.
const char* KindName(FileKind kind) {
    switch (kind) {
    case FileKind::Empty: return "nothing";
    case FileKind::Text: return "text";
    case FileKind::SupStream: return "a DVD sub-picture stream";
    case FileKind::VobSubIndex: return "a VobSub index";
    case FileKind::VobSubPacks: return "VobSub packs";
    case FileKind::PgsStream: return "a PGS stream";
    case FileKind::PngPicture: return "a PNG picture";
    case FileKind::BmpPicture: return "a bitmap picture";
    case FileKind::Other: break;
    }
    return "other data";
}

std::string ForeignUnless(const std::string& path, std::initializer_list<FileKind> own) {
    std::vector<std::uint8_t> head;
    if (!platform::ReadFileHead(path, FileKindHeadBytes, &head).ok || head.empty()) return {};
    const FileKind kind = KindOfContent(head);
    for (FileKind allowed : own) {
        if (kind == allowed) return {};
    }
    return KindName(kind);
}

}  // namespace

std::string ForeignToDvdStream(const std::string& path) { return ForeignUnless(path, {FileKind::SupStream}); }

std::string ForeignToPgsStream(const std::string& path) { return ForeignUnless(path, {FileKind::PgsStream}); }

std::string ForeignToText(const std::string& path) { return ForeignUnless(path, {FileKind::Text}); }

// Either picture format is accepted here, so a PNG file where a bitmap goes is not named.
std::string ForeignToPicture(const std::string& path) {
    return ForeignUnless(path, {FileKind::BmpPicture, FileKind::PngPicture});
}

std::string ForeignToVobSubPacks(const std::string& path) {
    const std::string kind = ForeignUnless(path, {FileKind::VobSubPacks});
    // Here a text file is most likely a frame-numbered subtitle ".sub", which shares the extension
    // with the packs, so the plain "text" is reworded.
    return kind == "text" ? "text, a frame-numbered subtitle file" : kind;
}

}  // namespace ostrel
