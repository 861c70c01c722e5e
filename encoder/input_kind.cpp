// SPDX-License-Identifier: GPL-3.0-or-later
// Telling sub-picture streams, VobSub files and pictures from subtitle text.
#include "encoder/input_kind.h"

#include <array>

#include "supkit/file_kind.h"

namespace ostrel {
namespace {

constexpr char ReaderPrograms[] = "OstrelDecode, OstrelHTML, OstrelOCR and OstrelVobSub read it";
constexpr char EncoderReads[] = "OstrelEncode reads subtitle text (.txt, .srt)";

enum class Kind { Text, SupStream, VobSubIndex, VobSubPacks, PgsStream, Picture, Output };

// The encoder's view of a file's kind by its bytes: what is neither a known
// binary kind nor text is judged by its extension, as text is.
Kind KindOfHead(std::span<const std::uint8_t> head) {
    // Only the binary kinds known by their bytes decide here. Empty, Text and Other all come back
    // as Text, so the caller goes on to the extension. That is how a text-looking ".sup" or ".log"
    // is still refused.
    switch (KindOfContent(head)) {
        case FileKind::SupStream: return Kind::SupStream;
        case FileKind::VobSubIndex: return Kind::VobSubIndex;
        case FileKind::VobSubPacks: return Kind::VobSubPacks;
        case FileKind::PgsStream: return Kind::PgsStream;
        case FileKind::PngPicture:
        case FileKind::BmpPicture: return Kind::Picture;
        case FileKind::Empty:
        case FileKind::Text:
        case FileKind::Other: return Kind::Text;
    }
    // Reached only for a value outside the enumeration, and such a file is then treated as text.
    return Kind::Text;
}

Kind KindOfExtension(const std::string& extension) {
    // Extensions are compared exactly as they are passed in.
    if (extension == "sup") return Kind::SupStream;
    if (extension == "idx") return Kind::VobSubIndex;
    if (extension == "log") return Kind::Output;
    static constexpr std::array<const char*, 7> Pictures = {"bmp", "png", "jpg", "jpeg", "gif", "tif", "tiff"};
    for (const char* picture : Pictures) {
        if (extension == picture) return Kind::Picture;
    }
    // A ".sub" may be VobSub packs or frame-numbered text: its content decides.
    return Kind::Text;
}

std::string ExtensionNote(const std::string& extension) {
    // An empty extension gives no note, so a file without an extension is named with no "(.)"
    // part.
    return extension.empty() ? std::string() : " (." + extension + ")";
}

}  // namespace

std::string ForeignInputMessage(const std::string& path, std::span<const std::uint8_t> head) {
    Kind kind = KindOfHead(head);
    // Content is tried first, and the extension only when the bytes look like text. A PNG renamed
    // to ".txt" is still a picture, while "notes.sup" holding plain text is refused by its
    // extension.
    if (kind == Kind::Text) kind = KindOfExtension(LowerExtension(path));
    const std::string name = "\"" + path + "\"";
    const std::string note = ExtensionNote(LowerExtension(path));
    switch (kind) {
        case Kind::Text:
            // The empty string is the only answer that lets the encoder go on with the file.
            return "";
        case Kind::SupStream:
            return name + " is a subtitle stream" + note + ": " + ReaderPrograms + "; " + EncoderReads;
        case Kind::VobSubIndex:
            return name + " is a VobSub index" + note + ": " + ReaderPrograms + " with its .sub; " + EncoderReads;
        case Kind::VobSubPacks:
            return name + " holds VobSub packs" + note + ": " + ReaderPrograms + " with its .idx; " + EncoderReads;
        case Kind::PgsStream:
            return name + " is a PGS subtitle stream" + note + ": " + ReaderPrograms + "; " + EncoderReads;
        case Kind::Picture:
            return name + " is a picture" + note + ": a subtitle line names it as {from}{to}{picture}; " +
                   EncoderReads;
        case Kind::Output:
            return name + " is an encoder log" + note + ": encoding it would replace it; " + EncoderReads;
    }
    return "";
}

}  // namespace ostrel
