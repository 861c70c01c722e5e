// The review page of a recognised stream.
#include "ocr/review_page.h"

#include <algorithm>

#include "ocr/index_picture.h"
#include "platform/png_image.h"
#include "reader/bitmap_export.h"
#include "reader/html_text.h"
#include "subrip/subrip_time.h"

namespace ostrel::ocr {
namespace {

constexpr int ShownMargin = 6;  // pixels kept around the text's ink
constexpr int BitsPerPaletteEntry = 4;
constexpr int PaletteBitDepth = 2;  // four colours
constexpr char Base64Digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

std::string Base64(const std::vector<std::uint8_t>& bytes) {
    std::string text;
    text.reserve((bytes.size() + 2) / 3 * 4);
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        const std::size_t left = bytes.size() - i;
        const std::uint32_t group = (bytes[i] << 16) | (left > 1 ? bytes[i + 1] << 8 : 0) | (left > 2 ? bytes[i + 2] : 0);
        text += Base64Digits[(group >> 18) & 63];
        text += Base64Digits[(group >> 12) & 63];
        text += left > 1 ? Base64Digits[(group >> 6) & 63] : '=';
        text += left > 2 ? Base64Digits[group & 63] : '=';
    }
    return text;
}

// The colours of the picture's four indices: the stream's real colours
// through the palette word, else the greys of the bitmap export.
std::vector<std::array<std::uint8_t, 3>> PictureColours(const ControlHeader& header,
                                                        const std::optional<StreamPalette>& palette) {
    std::vector<std::array<std::uint8_t, 3>> colours;
    for (int index = 0; index < ColourCount; ++index) {
        if (palette) {
            const std::uint32_t rgb = (*palette)[(header.palette >> (BitsPerPaletteEntry * index)) & 0xF];
            colours.push_back({static_cast<std::uint8_t>(rgb >> 16), static_cast<std::uint8_t>(rgb >> 8),
                               static_cast<std::uint8_t>(rgb)});
        } else {
            const RgbQuad& grey = ExportPalette[static_cast<std::size_t>(index)];
            colours.push_back({grey.red, grey.green, grey.blue});
        }
    }
    return colours;
}

// The picture around its text (the whole picture when it has none) as a PNG
// data address, when it can be coded.
std::optional<std::string> PictureAddress(const ControlHeader& header, const PixelBox& ink,
                                          const std::optional<StreamPalette>& palette) {
    const IndexPicture picture = DecodeIndexPicture(header);
    PixelBox shown = ink.Empty() ? PixelBox{0, 0, picture.width, picture.height}
                                 : PixelBox{std::max(ink.left - ShownMargin, 0), std::max(ink.top - ShownMargin, 0),
                                            std::min(ink.right + ShownMargin, picture.width),
                                            std::min(ink.bottom + ShownMargin, picture.height)};
    platform::PngPicture png;
    png.width = shown.Width();
    png.height = shown.Height();
    png.colourType = platform::PngColourType::Palette;
    png.bitDepth = PaletteBitDepth;
    png.palette = PictureColours(header, palette);
    png.samples.reserve(static_cast<std::size_t>(png.width) * png.height);
    for (int y = shown.top; y < shown.bottom; ++y) {
        for (int x = shown.left; x < shown.right; ++x) png.samples.push_back(picture.At(x, y) & 3);
    }
    std::vector<std::uint8_t> bytes;
    if (platform::EncodePngImage(png, &bytes) != platform::PngResult::Ok) return std::nullopt;
    return "data:image/png;base64," + Base64(bytes);
}

std::string MarkedHtml(const PictureRecord& picture) {
    std::string html;
    for (const RecognisedLine& line : picture.lines) {
        std::string words;
        // Each run of italic words in one <i>; the whole line in one when it is italic.
        const auto italic = [&line](std::size_t i) { return i < line.words.size() && (line.italic || line.words[i].italic); };
        for (std::size_t i = 0; i < line.words.size(); ++i) {
            const RecognisedWord& word = line.words[i];
            if (i > 0) words += ' ';
            if (italic(i) && (i == 0 || !italic(i - 1))) words += "<i>";
            const std::string escaped = EscapeHtmlText(word.text);
            words += word.doubtful ? "<mark>" + escaped + "</mark>" : escaped;
            if (italic(i) && !italic(i + 1)) words += "</i>";
        }
        html += words + "<br>\n";
    }
    return html;
}

constexpr char PageHead[] =
    "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>%TITLE%</title>\n"
    "<style>\nbody{font-family:sans-serif;background:#eee}\n"
    "table{border-collapse:collapse}\ntd{border-bottom:1px solid #bbb;padding:6px;vertical-align:middle}\n"
    "td.picture{background:#333}\nmark{background:#fd6}\n.none{color:#a00}\n.when{white-space:nowrap}\n"
    "</style></head><body>\n<h1>%TITLE%</h1>\n<p>%NOTE%</p>\n<table>\n";

std::string Replace(std::string text, const std::string& key, const std::string& value) {
    for (std::size_t at = text.find(key); at != std::string::npos; at = text.find(key, at + value.size()))
        text.replace(at, key.size(), value);
    return text;
}

// The cells of a picture's row: when it was shown, the picture, its text.
std::string PictureRow(const PictureRecord& picture, const std::optional<StreamPalette>& palette) {
    const std::string label = picture.entryNumber > 0 ? "Entry " + std::to_string(picture.entryNumber)
                                                      : "Block " + std::to_string(picture.blockNumber);
    std::string row = "<tr><td class=\"when\">" + label + "<br>" +
                      FormatSubRipTime(MillisecondsFromTicks(picture.times.startTicks)) + "</td>";
    // A picture too large to read is not shown either: it would make the page as large.
    std::optional<std::string> address;
    if (picture.problem != PictureProblem::TooLarge) address = PictureAddress(*picture.header, picture.inkBox, palette);
    row += "<td class=\"picture\">" + (address ? "<img src=\"" + *address + "\" alt=\"\">" : std::string()) + "</td>";
    switch (picture.problem) {
    case PictureProblem::TooLarge: row += "<td class=\"none\">too large to read: no entry</td>"; break;
    case PictureProblem::NoReadableText: row += "<td class=\"none\">no readable text: no entry</td>"; break;
    case PictureProblem::None: row += "<td>" + MarkedHtml(picture) + "</td>"; break;
    }
    return row + "</tr>\n";
}

// "\n" as "\r\n" (a "\r\n" already there stays as it is).
std::string WithCrLf(const std::string& text) {
    std::string out;
    out.reserve(text.size() + text.size() / 16);
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) out += '\r';
        out += text[i];
    }
    return out;
}

}  // namespace

std::string MakeReviewPage(const ReviewSource& source, const std::vector<PictureRecord>& pictures) {
    const std::string title = EscapeHtmlText(source.inputName);
    const std::string note = "Entry numbers are those of " + EscapeHtmlText(source.subRipName) +
                             "; doubtful words are <mark>marked</mark>.";
    std::string page = Replace(Replace(PageHead, "%TITLE%", title), "%NOTE%", note);
    for (const PictureRecord& picture : pictures) page += PictureRow(picture, source.palette);
    return WithCrLf(page + "</table>\n</body></html>\n");
}

}  // namespace ostrel::ocr
