// SPDX-License-Identifier: GPL-3.0-or-later
// Line layout on FriBidi (levels) and HarfBuzz (scripts and shaping), with a
// cache of the engine's most recent shaped lines.
#include "platform/text_layout.h"

#include <fribidi.h>

#include <algorithm>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

namespace ostrel::platform {

namespace {

constexpr std::size_t MaxCachedLines = 8;

bool IsRealScript(hb_script_t script) {
    return script != HB_SCRIPT_COMMON && script != HB_SCRIPT_INHERITED && script != HB_SCRIPT_UNKNOWN;
}

// A stretch of the line in logical order with one level, font, face and script.
struct TextRun {
    std::size_t start = 0;
    std::size_t length = 0;
    FriBidiLevel level = 0;
    TextFont* font = nullptr;
    std::size_t face = 0;
    hb_script_t script = HB_SCRIPT_COMMON;
};

// The line's characters one after the other, with the font of each.
struct LineText {
    std::u32string text;
    std::vector<TextFont*> fontOf;
};

LineText JoinPieces(std::span<const TextPiece> pieces) {
    LineText line;
    for (const TextPiece& piece : pieces) {
        if (piece.font == nullptr) continue;
        line.text += piece.text;
        line.fontOf.insert(line.fontOf.end(), piece.text.size(), const_cast<TextFont*>(piece.font));
    }
    return line;
}

// Per-character scripts, neutral characters taking the script around them.
std::vector<hb_script_t> ResolveScripts(std::u32string_view text) {
    hb_unicode_funcs_t* unicode = hb_unicode_funcs_get_default();
    std::vector<hb_script_t> scripts(text.size(), HB_SCRIPT_COMMON);
    hb_script_t current = HB_SCRIPT_COMMON;
    for (std::size_t i = 0; i < text.size(); ++i) {
        hb_script_t script = hb_unicode_script(unicode, text[i]);
        if (IsRealScript(script)) current = script;
        scripts[i] = current;
    }
    hb_script_t following = HB_SCRIPT_COMMON;
    for (std::size_t i = text.size(); i-- > 0;) {
        if (IsRealScript(scripts[i])) following = scripts[i];
        else scripts[i] = following;
    }
    return scripts;
}

// Bidi levels of the line as one paragraph of the given direction (for
// FromText, the direction of its first strong character).
std::vector<FriBidiLevel> ResolveLevels(std::u32string_view text, TextDirection direction) {
    const FriBidiLevel base = direction == TextDirection::RightToLeft ? 1 : 0;
    auto length = static_cast<FriBidiStrIndex>(text.size());
    std::vector<FriBidiChar> chars(text.begin(), text.end());
    std::vector<FriBidiCharType> types(text.size());
    std::vector<FriBidiBracketType> brackets(text.size());
    std::vector<FriBidiLevel> levels(text.size(), base);
    fribidi_get_bidi_types(chars.data(), length, types.data());
    fribidi_get_bracket_types(chars.data(), length, types.data(), brackets.data());
    FriBidiParType paragraph = direction == TextDirection::RightToLeft ? FRIBIDI_PAR_RTL
                               : direction == TextDirection::FromText  ? FRIBIDI_PAR_ON
                                                                       : FRIBIDI_PAR_LTR;
    if (fribidi_get_par_embedding_levels_ex(types.data(), brackets.data(), length, &paragraph,
                                            levels.data()) == 0)
        std::fill(levels.begin(), levels.end(), base);
    return levels;
}

// Splits the line into runs of one level, font, face and script, in logical order.
std::vector<TextRun> SplitRuns(const LineText& line, TextDirection direction) {
    const std::u32string& text = line.text;
    std::vector<FriBidiLevel> levels = ResolveLevels(text, direction);
    std::vector<hb_script_t> scripts = ResolveScripts(text);
    std::vector<TextRun> runs;
    std::size_t face = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        TextFont* font = line.fontOf[i];
        if (i > 0 && font != line.fontOf[i - 1]) face = 0;
        if (!IsInvisible(text[i])) face = FaceForChar(font, text[i]);
        if (!runs.empty() && runs.back().level == levels[i] && runs.back().font == font &&
            runs.back().face == face && runs.back().script == scripts[i]) {
            ++runs.back().length;
        } else {
            runs.push_back({i, 1, levels[i], font, face, scripts[i]});
        }
    }
    return runs;
}

// Puts the runs in visual order: from the highest level down to the lowest
// odd one, every sequence of runs at that level or above is reversed.
void ReorderRuns(std::vector<TextRun>* runs) {
    if (runs->empty()) return;
    FriBidiLevel highest = 0;
    FriBidiLevel lowestOdd = std::numeric_limits<FriBidiLevel>::max();  // no odd level yet
    for (const TextRun& run : *runs) {
        highest = std::max(highest, run.level);
        if (run.level & 1) lowestOdd = std::min(lowestOdd, run.level);
    }
    for (int level = highest; level >= lowestOdd && level > 0; --level) {
        auto it = runs->begin();
        while (it != runs->end()) {
            if (it->level < level) { ++it; continue; }
            auto end = std::find_if(it, runs->end(), [&](const TextRun& r) { return r.level < level; });
            std::reverse(it, end);
            it = end;
        }
    }
}

// Shapes one run and appends its glyphs at the pen, which it advances.
void ShapeRun(hb_buffer_t* buffer, std::u32string_view text, const TextRun& run, ShapedLine* line) {
    TextFont* font = run.font;
    const FaceSlot& slot = *font->faces[run.face];
    hb_buffer_clear_contents(buffer);
    hb_buffer_add_utf32(buffer, reinterpret_cast<const std::uint32_t*>(text.data()),
                        static_cast<int>(text.size()), static_cast<unsigned>(run.start),
                        static_cast<int>(run.length));
    hb_buffer_set_direction(buffer, (run.level & 1) ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
    hb_buffer_set_script(buffer, run.script);
    if (!font->language.empty())
        hb_buffer_set_language(buffer, hb_language_from_string(font->language.c_str(), -1));
    hb_buffer_guess_segment_properties(buffer);
    hb_shape(slot.shaper.get(), buffer, nullptr, 0);

    unsigned count = 0;
    hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(buffer, &count);
    hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(buffer, &count);
    const FT_Pos start = line->advance;
    for (unsigned i = 0; i < count; ++i) {
        line->glyphs.push_back({font, run.face, infos[i].codepoint, line->advance + positions[i].x_offset,
                                positions[i].y_offset});
        line->advance += positions[i].x_advance;
        if (positions[i].x_advance != 0) line->advance += slot.boldAdvance;
    }
    line->spans.push_back({font, start, line->advance});
}

// The cell of a line: the largest ascent and the largest descent of its fonts.
void SetLineCell(std::span<const TextPiece> pieces, ShapedLine* line) {
    std::int32_t descent = 0;
    bool any = false;
    for (const TextPiece& piece : pieces) {
        if (piece.font == nullptr) continue;
        line->ascent = any ? std::max(line->ascent, piece.font->ascent) : piece.font->ascent;
        descent = any ? std::max(descent, piece.font->cellHeight - piece.font->ascent)
                      : piece.font->cellHeight - piece.font->ascent;
        any = true;
    }
    line->cellHeight = line->ascent + descent;
}

bool SamePieces(const ShapedLine& line, std::span<const TextPiece> pieces) {
    if (line.pieces.size() != pieces.size()) return false;
    for (std::size_t i = 0; i < pieces.size(); ++i)
        if (line.pieces[i].second != pieces[i].font || line.pieces[i].first != pieces[i].text) return false;
    return true;
}

}  // namespace

// The shaped line, from the engine's few most recent lines when it is there.
const ShapedLine& ShapeLine(FontEngine* engine, std::span<const TextPiece> pieces, TextDirection direction) {
    auto& recent = engine->recentLines;
    for (auto it = recent.begin(); it != recent.end(); ++it) {
        if (it->direction == direction && SamePieces(*it, pieces)) {
            recent.splice(recent.begin(), recent, it);
            return recent.front();
        }
    }
    ShapedLine line;
    for (const TextPiece& piece : pieces) line.pieces.emplace_back(piece.text, piece.font);
    line.direction = direction;
    SetLineCell(pieces, &line);
    const LineText text = JoinPieces(pieces);
    std::vector<TextRun> runs = SplitRuns(text, direction);
    ReorderRuns(&runs);
    for (const TextRun& run : runs) ShapeRun(engine->shapingBuffer.get(), text.text, run, &line);
    recent.push_front(std::move(line));
    if (recent.size() > MaxCachedLines) recent.pop_back();
    return recent.front();
}

}  // namespace ostrel::platform
