// SPDX-License-Identifier: GPL-3.0-or-later
// The review page of a recognised stream: the rows of pictures and read
// text, and the entries as data for the page's script, which builds a field
// for each entry and the text of the run's first format from the fields.
#include "ocr/review_page.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "ocr/index_picture.h"
#include "ocr/review_page_script.h"
#include "platform/code_page.h"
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

// The read text with its doubtful words marked, line by line.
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

// UTF-8 text as a JSON string that is plain ASCII and safe inside a
// <script> element: quotes, backslashes, control characters, "<" (so that
// neither "</script>" nor "<!--" can occur) and every character beyond
// ASCII are written as escapes (characters beyond U+FFFF as two escaped
// surrogates).
std::string JsonString(const std::string& text) {
    std::u32string characters;
    platform::ConvertToUtf32(text, platform::Utf8CodePage, &characters);
    std::string json = "\"";
    char escape[12];
    const auto escapeUnit = [&](unsigned unit) {
        std::snprintf(escape, sizeof escape, "\\u%04x", unit);
        json += escape;
    };
    for (const char32_t c : characters) {
        if (c == '"' || c == '\\') {
            json += '\\';
            json += static_cast<char>(c);
        } else if (c >= 0x20 && c < 0x7F && c != '<') {
            json += static_cast<char>(c);
        } else if (c > 0xFFFF) {
            const unsigned offset = static_cast<unsigned>(c) - 0x10000;
            escapeUnit(0xD800 + (offset >> 10));
            escapeUnit(0xDC00 + (offset & 0x3FF));
        } else {
            escapeUnit(static_cast<unsigned>(c));
        }
    }
    return json + "\"";
}

std::string JsonStringArray(const std::vector<std::string>& texts) {
    std::string json = "[";
    for (const std::string& text : texts) json += (json.size() > 1 ? "," : "") + JsonString(text);
    return json + "]";
}

// The doubtful words of a picture, in reading order.
std::vector<std::string> DoubtfulWords(const PictureRecord& picture) {
    std::vector<std::string> words;
    for (const RecognisedLine& line : picture.lines) {
        for (const RecognisedWord& word : line.words) {
            if (word.doubtful) words.push_back(word.text);
        }
    }
    return words;
}

// 64-bit FNV-1a of the text, as 16 hex digits: tells one stream's written
// text from another's, so that edits kept in the browser go back to the
// page they were made on.
std::string TextDigest(const std::string& text) {
    std::uint64_t hash = 0xcbf29ce484222325ULL;
    for (const unsigned char c : text) {
        hash ^= c;
        hash *= 0x100000001b3ULL;
    }
    char digits[17];
    std::snprintf(digits, sizeof digits, "%016llx", static_cast<unsigned long long>(hash));
    return digits;
}

// The entries as the page's script reads them: {"subRip": the output's
// name, "stream": digest, "format": "srt", "vtt" or "ass", "head": what
// comes before the entries, "entries": [{"n": number, "times": time part,
// "top": bool, "lines": [text lines], "doubtful": [words]}]}; times and
// lines as the format writes them (output_formats.h).
std::string EntriesJson(const ReviewSource& source, const std::vector<PictureRecord>& pictures,
                        const std::vector<SubRipEntry>& entries) {
    std::string json = "{\"subRip\":" + JsonString(source.subRipName) + ",\"stream\":\"" +
                       TextDigest(FormatOutputFile(source.format, entries, source.frame)) + "\",\"format\":\"" +
                       FormatName(source.format) + "\",\"head\":" +
                       JsonString(FormatFileHead(source.format, source.frame)) + ",\"entries\":[";
    std::vector<std::vector<std::string>> doubtful(entries.size());
    for (const PictureRecord& picture : pictures) {
        if (picture.entryNumber > 0 && static_cast<std::size_t>(picture.entryNumber) <= entries.size())
            doubtful[static_cast<std::size_t>(picture.entryNumber) - 1] = DoubtfulWords(picture);
    }
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const EntryParts parts = FormatEntryParts(source.format, entries[i]);
        json += std::string(i > 0 ? ",\n" : "\n") + "{\"n\":" + std::to_string(i + 1) +
                ",\"times\":" + JsonString(parts.times) + ",\"top\":" + (entries[i].onTop ? "true" : "false") +
                ",\"lines\":" + JsonStringArray(parts.lines) + ",\"doubtful\":" + JsonStringArray(doubtful[i]) + "}";
    }
    return json + "]}";
}

constexpr char PageHead[] =
    "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">\n"
    "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n<title>%TITLE%</title>\n"
    "<style>\n%STYLE%</style></head><body>\n"
    "<header id=\"bar\"><h1>%TITLE%</h1>\n"
    "<button type=\"button\" id=\"save\" title=\"Ctrl+S\" hidden>Save %SUBRIP%</button>\n"
    "<button type=\"button\" id=\"discard\" hidden>Discard edits</button>\n"
    "<span id=\"status\" role=\"status\"></span></header>\n"
    "<p class=\"note\">%NOTE%</p>\n"
    "<p class=\"note keys\">Correct the text in the fields: tags such as &lt;i&gt; stay as written, "
    "<em>top</em> places an entry at the top of the frame, and an emptied field leaves its entry out "
    "(the entries after it are numbered on). "
    "<kbd>F8</kbd> next doubtful entry, <kbd>Shift</kbd>+<kbd>F8</kbd> previous "
    "(outside a field also <kbd>n</kbd> and <kbd>p</kbd>); <kbd>Ctrl</kbd>+<kbd>S</kbd> saves %SUBRIP%. "
    "Edits are kept in this browser until they are discarded.</p>\n"
    "<noscript><p class=\"note none\">Without JavaScript the page only shows what was read.</p></noscript>\n"
    "<main id=\"rows\">\n";

struct Field {
    const char* key;
    std::string value;
};

// The template with each key replaced by its value, in one pass: a value is
// never searched for keys (a file name may hold "%NOTE%").
std::string FillTemplate(const std::string& text, const std::vector<Field>& fields) {
    std::string out;
    for (std::size_t at = 0; at < text.size();) {
        const auto field = std::find_if(fields.begin(), fields.end(), [&](const Field& f) {
            return text.compare(at, std::strlen(f.key), f.key) == 0;
        });
        if (field == fields.end()) {
            out += text[at++];
            continue;
        }
        out += field->value;
        at += std::strlen(field->key);
    }
    return out;
}

// A picture's row: when it is shown, the picture, the text read from it
// (the page's script adds the entry's field above that text).
std::string PictureRow(const PictureRecord& picture, const std::optional<StreamPalette>& palette) {
    const bool entry = picture.entryNumber > 0;
    const std::string label = entry ? "Entry " + std::to_string(picture.entryNumber)
                                    : "Block " + std::to_string(picture.blockNumber);
    std::string row = entry ? "<div id=\"entry-" + std::to_string(picture.entryNumber) + "\" class=\"row entry" +
                                  (picture.AnyDoubtful() ? " doubtful" : "") + "\">"
                            : std::string("<div class=\"row block\">");
    row += "<div class=\"when\">" + label + "<br>" + FormatSubRipTime(MillisecondsFromTicks(picture.times.startTicks)) +
           "<br><span class=\"end\">" + FormatSubRipTime(MillisecondsFromTicks(picture.times.endTicks)) +
           "</span></div>";
    // A picture too large to read is not shown either: it would make the page as large.
    std::optional<std::string> address;
    if (picture.problem != PictureProblem::TooLarge) address = PictureAddress(*picture.header, picture.inkBox, palette);
    row += "<div class=\"picture\">" + (address ? "<img src=\"" + *address + "\" alt=\"\">" : std::string()) + "</div>";
    switch (picture.problem) {
    case PictureProblem::TooLarge: row += "<div class=\"text none\">too large to read: no entry</div>"; break;
    case PictureProblem::NoReadableText: row += "<div class=\"text none\">no readable text: no entry</div>"; break;
    case PictureProblem::None:
        row += "<div class=\"text\"><div class=\"read\">" + MarkedHtml(picture) + "</div>" +
               (entry ? "" : "<div class=\"none\">only text for the hearing impaired (-hi:drop): no entry</div>") +
               "</div>";
        break;
    }
    return row + "</div>\n";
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

std::string MakeReviewPage(const ReviewSource& source, const std::vector<PictureRecord>& pictures,
                           const std::vector<SubRipEntry>& entries) {
    const std::string title = EscapeHtmlText(source.inputName);
    const std::string subRip = EscapeHtmlText(source.subRipName);
    const std::string note = "Entry numbers are those of " + subRip + "; doubtful words are <mark>marked</mark>.";
    std::string page = FillTemplate(PageHead, {{"%STYLE%", ReviewPageStyle},
                                               {"%TITLE%", title},
                                               {"%NOTE%", note},
                                               {"%SUBRIP%", subRip}});
    for (const PictureRecord& picture : pictures) page += PictureRow(picture, source.palette);
    page += "</main>\n<script type=\"application/json\" id=\"entries\">" + EntriesJson(source, pictures, entries) +
            "</script>\n<script>\n" + ReviewPageScript + "</script>\n</body></html>\n";
    return WithCrLf(page);
}

}  // namespace ostrel::ocr
