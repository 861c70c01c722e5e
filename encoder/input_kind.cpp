// Telling sub-picture streams, VobSub files and pictures from subtitle text.
#include "encoder/input_kind.h"

#include <algorithm>
#include <array>

#include "supkit/vobsub_index.h"

namespace ostrel {
namespace {

constexpr char ReaderPrograms[] = "OstrelDecode, OstrelHTML, OstrelOCR and OstrelVobSub read it";
constexpr char EncoderReads[] = "OstrelEncode reads subtitle text (.txt, .srt)";
constexpr std::array<std::uint8_t, 8> PngSignature = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
constexpr std::array<std::uint8_t, 4> PackStart = {0x00, 0x00, 0x01, 0xBA};
constexpr std::size_t BinaryProbeBytes = 16;

enum class Kind { Text, SupStream, VobSubIndex, VobSubPacks, PgsStream, Picture, Output };

std::string LowerExtension(const std::string& path) {
    const std::size_t slash = path.find_last_of("/\\");
    const std::size_t dot = path.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
    std::string extension = path.substr(dot + 1);
    for (char& c : extension) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return extension;
}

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

Kind KindOfContent(std::span<const std::uint8_t> head) {
    if (BeginsWith(head, PngSignature)) return Kind::Picture;
    if (BeginsWith(head, PackStart)) return Kind::VobSubPacks;
    if (LooksLikeVobSubIndex(head)) return Kind::VobSubIndex;
    if (!HasBinaryBytes(head)) return Kind::Text;
    if (BeginsWithLetters(head, 'S', 'P')) return Kind::SupStream;
    if (BeginsWithLetters(head, 'P', 'G')) return Kind::PgsStream;
    if (BeginsWithLetters(head, 'B', 'M')) return Kind::Picture;
    return Kind::Text;
}

Kind KindOfExtension(const std::string& extension) {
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
    return extension.empty() ? std::string() : " (." + extension + ")";
}

}  // namespace

std::string ForeignInputMessage(const std::string& path, std::span<const std::uint8_t> head) {
    Kind kind = KindOfContent(head);
    if (kind == Kind::Text) kind = KindOfExtension(LowerExtension(path));
    const std::string name = "\"" + path + "\"";
    const std::string note = ExtensionNote(LowerExtension(path));
    switch (kind) {
        case Kind::Text:
            return "";
        case Kind::SupStream:
            return name + " is a subtitle stream" + note + ": " + ReaderPrograms + "; " + EncoderReads;
        case Kind::VobSubIndex:
            return name + " is a VobSub index" + note + ": " + ReaderPrograms + " with its .sub; " + EncoderReads;
        case Kind::VobSubPacks:
            return name + " holds VobSub packs" + note + ": " + ReaderPrograms + " with its .idx; " + EncoderReads;
        case Kind::PgsStream:
            return name + " is a PGS subtitle stream" + note + ": no program of this suite reads it; " + EncoderReads;
        case Kind::Picture:
            return name + " is a picture" + note + ": a subtitle line names it as {from}{to}{picture}; " +
                   EncoderReads;
        case Kind::Output:
            return name + " is an encoder log" + note + ": encoding it would replace it; " + EncoderReads;
    }
    return "";
}

}  // namespace ostrel
