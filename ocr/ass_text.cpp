// SPDX-License-Identifier: GPL-3.0-or-later
// ASS heads, times and dialogue text.
#include "ocr/ass_text.h"

#include <algorithm>
#include <cstdio>

namespace ostrel::ocr {
namespace {

// A colour whose three channels all reach this level gets no colour tag, so the text keeps the
// style's white.
constexpr std::uint32_t WhiteLevel = 0xF8;
// The UTF-8 bytes of U+2060, which Escaped puts between a backslash and the letter after it.
constexpr char WordJoiner[] = "\xE2\x81\xA0";
// The style's size against the frame's height: 18 lines of text, an
// outline of 1/288 and a bottom margin of 1/20 of the frame (about 32 px,
// 2 px and 29 px on a PAL frame).
constexpr int LinesPerFrame = 18;
constexpr int OutlinePerFrame = 288;
constexpr int MarginPerFrame = 20;

// Works byte by byte, so multibyte UTF-8 text passes through unchanged. Example: "a\Nb{x}" becomes
// a, backslash, word joiner, "Nb", then "\{x\}", which a renderer shows as typed.
std::string Escaped(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '{' || c == '}') {
            out += '\\';
            out += c;
        } else if (c == '\\' && i + 1 < text.size() && (text[i + 1] == 'N' || text[i + 1] == 'n' || text[i + 1] == 'h')) {
            out += c;
            out += WordJoiner;
        } else {
            out += c;
        }
    }
    return out;
}

}  // namespace

std::string AssHead(int playWidth, int playHeight) {
    // Example for a 576-row frame: font 576/18 = 32, outline 576/288 = 2, margin 576/20 = 28, by
    // integer division.
    const int height = std::max(playHeight, 1);
    const int fontSize = std::max(height / LinesPerFrame, 1);
    const int outline = std::max(height / OutlinePerFrame, 1);
    // Unlike the font size and outline, the margin is not kept at 1 or more: frames under 20 rows
    // get margin 0.
    const int margin = height / MarginPerFrame;
    char style[256];
    std::snprintf(style, sizeof style,
                  "Style: Default,Arial,%d,&H00FFFFFF,&H000000FF,&H00000000,&H00000000,0,0,0,0,100,100,0,0,1,%d,0,2,"
                  "%d,%d,%d,1\r\n",
                  fontSize, outline, margin, margin, margin);
    return "[Script Info]\r\n"
           "ScriptType: v4.00+\r\n"
           "PlayResX: " + std::to_string(std::max(playWidth, 1)) + "\r\n"
           "PlayResY: " + std::to_string(height) + "\r\n"
           "WrapStyle: 0\r\n"
           "ScaledBorderAndShadow: yes\r\n"
           "\r\n"
           "[V4+ Styles]\r\n"
           "Format: Name, Fontname, Fontsize, PrimaryColour, SecondaryColour, OutlineColour, BackColour, Bold, Italic, "
           "Underline, StrikeOut, ScaleX, ScaleY, Spacing, Angle, BorderStyle, Outline, Shadow, Alignment, MarginL, "
           "MarginR, MarginV, Encoding\r\n" +
           std::string(style) +
           "\r\n"
           "[Events]\r\n"
           "Format: Layer, Start, End, Style, Name, MarginL, MarginR, MarginV, Effect, Text\r\n";
}

std::string AssTime(std::int64_t milliseconds) {
    // Adding 5 before dividing by 10 rounds to the nearest hundredth. Example: 3723456 ms gives
    // 372346 cs, written "1:02:03.46". Hours are not wrapped at 24.
    const long long cs = (std::max<std::int64_t>(milliseconds, 0) + 5) / 10;
    char text[48];
    std::snprintf(text, sizeof text, "%lld:%02lld:%02lld.%02lld", cs / 360000, cs / 6000 % 60, cs / 100 % 60, cs % 100);
    return text;
}

std::string AssLine(const StyledLine& line) {
    std::string text;
    // Each run opens and closes its own tags, so a style never carries into the next run. Bold
    // ends outermost and strike-out innermost: "{\b1}{\i1}word{\i0}{\b0}".
    for (const StyledRun& run : line.runs) {
        std::string piece = Escaped(run.text);
        if (run.style.strikeOut) piece = "{\\s1}" + piece + "{\\s0}";
        if (run.style.underline) piece = "{\\u1}" + piece + "{\\u0}";
        if (run.style.italic) piece = "{\\i1}" + piece + "{\\i0}";
        if (run.style.bold) piece = "{\\b1}" + piece + "{\\b0}";
        text += piece;
    }
    return text;
}

std::string AssColourTag(std::uint32_t rgb) {
    const std::uint32_t red = (rgb >> 16) & 0xFF;
    const std::uint32_t green = (rgb >> 8) & 0xFF;
    const std::uint32_t blue = rgb & 0xFF;
    if (red >= WhiteLevel && green >= WhiteLevel && blue >= WhiteLevel) return {};
    char tag[32];
    // ASS writes colours blue first: 0x336699 becomes {\c&H996633&}.
    std::snprintf(tag, sizeof tag, "{\\c&H%02X%02X%02X&}", blue, green, red);
    return tag;
}

}  // namespace ostrel::ocr
