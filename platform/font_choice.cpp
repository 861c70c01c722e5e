// SPDX-License-Identifier: GPL-3.0-or-later
// Font choice on fontconfig and FreeType: the font engine, matching a
// request to a face, opening it at the requested size with the styles it
// must synthesise, the font's metrics and fallback faces for missing
// characters.
#include "platform/font_choice.h"

#include FT_TRUETYPE_TABLES_H
#include <hb-ft.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <utility>

#include "platform/ascii_text.h"

namespace ostrel::platform {

namespace {

// This is the cell height in pixels used when the request's height is 0.
constexpr std::int32_t DefaultCellHeight = 16;
constexpr std::int32_t RegularWeight = 400;
// A request at this OpenType weight or above is bold, and a face without a bold style then has
// bold synthesised.
constexpr std::int32_t SemiBoldWeight = 600;
// Heavier requests are treated as 1000.
constexpr std::int32_t MaxWeight = 1000;
// This is the upper limit on the em size in pixels, whichever way the height is given.
constexpr std::int32_t MaxEmPixels = 2048;
constexpr FT_Pos EmboldenDivisor = 24;          // synthesised bold thickens by em / 24
constexpr double StrikeOutEmFraction = 0.26;    // strike-out height without an OS/2 table
// FreeType marks an absent OS/2 table with this version.
constexpr std::uint16_t NoOs2Version = 0xFFFF;

// These deleters let unique_ptr release fontconfig objects on every return path.
struct FcPatternCloser {
    void operator()(FcPattern* pattern) const { FcPatternDestroy(pattern); }
};
struct FcFontSetCloser {
    void operator()(FcFontSet* set) const { FcFontSetDestroy(set); }
};
using FcPatternPtr = std::unique_ptr<FcPattern, FcPatternCloser>;

// The fontconfig language that stands for a Windows character set.
const char* LanguageOfCharSet(std::uint8_t charSet) {
    static const std::map<std::uint8_t, const char*> languages = {
        {128, "ja"}, {129, "ko"}, {134, "zh-cn"}, {136, "zh-tw"}, {161, "el"},
        {162, "tr"}, {177, "he"}, {178, "ar"},    {204, "ru"},    {222, "th"}};
    auto found = languages.find(charSet);
    // A character set not in the table gives an empty language, and RequestPattern then adds no
    // FC_LANG.
    return found == languages.end() ? "" : found->second;
}

std::string CacheKey(const FontRequest& request) {
    // The key holds the face name, height, weight, the three flags and the character set. Each
    // flag is a single digit with no separator, so italic only gives "100". "Mono" at height 16,
    // weight 700, italic only, character set 0 gives "Mono\n16,700,100,0".
    return request.faceName + '\n' + std::to_string(request.height) + ',' +
           std::to_string(request.weight) + ',' + std::to_string(request.italic) +
           std::to_string(request.underline) + std::to_string(request.strikeOut) + ',' +
           std::to_string(request.charSet);
}

std::int32_t EffectiveWeight(const FontRequest& request) {
    // Zero or below means regular: 0 gives 400, and 1200 gives 1000.
    return request.weight <= 0 ? RegularWeight : std::min(request.weight, MaxWeight);
}

// A fontconfig pattern for the request, substituted and ready to match.
FcPatternPtr RequestPattern(const TextFont& font, const FcCharSet* mustCover) {
    FcPatternPtr pattern(FcPatternCreate());
    if (!pattern) return pattern;
    const FontRequest& request = font.request;
    if (!request.faceName.empty())
        FcPatternAddString(pattern.get(), FC_FAMILY,
                           reinterpret_cast<const FcChar8*>(request.faceName.c_str()));
    // fontconfig has its own weight scale, so the OpenType weight is converted first.
    FcPatternAddInteger(pattern.get(), FC_WEIGHT, FcWeightFromOpenType(EffectiveWeight(request)));
    FcPatternAddInteger(pattern.get(), FC_SLANT, request.italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    // Only scalable faces are asked for, because OpenFaceSlot refuses faces that are not scalable.
    FcPatternAddBool(pattern.get(), FC_SCALABLE, FcTrue);
    if (!font.language.empty())
        FcPatternAddString(pattern.get(), FC_LANG,
                           reinterpret_cast<const FcChar8*>(font.language.c_str()));
    // For a fallback search, the pattern also demands coverage of the given characters.
    if (mustCover) FcPatternAddCharSet(pattern.get(), FC_CHARSET, mustCover);
    // fontconfig expects both substitutions before matching: the configuration's rules run first,
    // then defaults fill whatever is still unset.
    FcConfigSubstitute(font.engine->config.get(), pattern.get(), FcMatchPattern);
    FcDefaultSubstitute(pattern.get());
    return pattern;
}

bool FileOfPattern(FcPattern* pattern, std::string* file, int* index) {
    FcChar8* path = nullptr;
    if (FcPatternGetString(pattern, FC_FILE, 0, &path) != FcResultMatch || !path) return false;
    *file = reinterpret_cast<const char*>(path);
    // A file without an index is taken as its first face.
    if (FcPatternGetInteger(pattern, FC_INDEX, 0, index) != FcResultMatch) *index = 0;
    return true;
}

// The family and style of a matched pattern; the family asked for when the
// pattern lists it among its names.
TextFontFace FaceOfPattern(FcPattern* pattern, const std::string& faceName) {
    TextFontFace face;
    FcChar8* text = nullptr;
    // A pattern may list several family names. The first is kept unless one equals the requested
    // name, ignoring ASCII case; that one then replaces it and marks the face as asked for.
    for (int i = 0; FcPatternGetString(pattern, FC_FAMILY, i, &text) == FcResultMatch && text; ++i) {
        const std::string family = reinterpret_cast<const char*>(text);
        if (i == 0) face.family = family;
        if (EqualsIgnoringAsciiCase(family, faceName)) {
            face.family = family;
            face.asked = true;
        }
    }
    if (FcPatternGetString(pattern, FC_STYLE, 0, &text) == FcResultMatch && text)
        face.style = reinterpret_cast<const char*>(text);
    return face;
}

// The OS/2 Windows ascent and descent in font units, or the hhea values.
std::pair<FT_Long, FT_Long> WinAscentDescent(FT_Face face) {
    auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    // The OS/2 values are used only when the table is present and they sum above zero. hhea's
    // descender is negative, hence the sign change.
    if (os2 && os2->version != NoOs2Version && os2->usWinAscent + os2->usWinDescent > 0)
        return {os2->usWinAscent, os2->usWinDescent};
    return {face->ascender, -face->descender};
}

// The em size in 26.6 pixels for the request's height on this face.
FT_F26Dot6 EmSizeFor(FT_Face face, std::int32_t height) {
    // Height 0 means the default cell, a negative height is an em height, and a positive height is
    // a cell height.
    std::int64_t cell = height == 0 ? DefaultCellHeight : height;
    // A negative height gives the em size in pixels directly: -12 gives a 12-pixel em, and
    // anything beyond -2048 is held at 2048.
    if (cell < 0) return std::clamp<std::int64_t>(-cell, 1, MaxEmPixels) * OnePixel;
    auto [ascent, descent] = WinAscentDescent(face);
    std::int64_t cellUnits = std::max<std::int64_t>(ascent + descent, 1);
    // The em is scaled so that ascent plus descent fills the cell, rounded to the nearest step. A
    // 16-pixel cell on a face with 2048 units per em and a 1900 + 500 unit cell gives about 13.65
    // pixels.
    std::int64_t em = (std::min<std::int64_t>(cell, MaxEmPixels) * OnePixel * face->units_per_EM +
                       cellUnits / 2) / cellUnits;
    return std::clamp<std::int64_t>(em, OnePixel, MaxEmPixels * OnePixel);
}

// Opens a face file at the font's em size, deciding what style it must synthesise.
std::unique_ptr<FaceSlot> OpenFaceSlot(const TextFont& font, const std::string& file, int index,
                                       FT_F26Dot6 emSize) {
    FT_Face face = nullptr;
    FT_Library library = font.engine->library.get();
    if (!library || FT_New_Face(library, file.c_str(), index, &face) != 0) return nullptr;
    auto slot = std::make_unique<FaceSlot>();
    // The slot owns the face before the checks, so returning null below also releases the face.
    slot->face.reset(face);
    slot->file = file;
    slot->index = index;
    // At 72 dots per inch a point equals a pixel, so the em size takes effect in pixels.
    if (!FT_IS_SCALABLE(face) || FT_Set_Char_Size(face, 0, emSize, 72, 72) != 0) return nullptr;
    // Bold is synthesised only when the request is at 600 or more and the face lacks a bold style;
    // oblique is decided the same way for italic.
    slot->embolden = EffectiveWeight(font.request) >= SemiBoldWeight &&
                     !(face->style_flags & FT_STYLE_FLAG_BOLD);
    slot->oblique = font.request.italic && !(face->style_flags & FT_STYLE_FLAG_ITALIC);
    if (slot->embolden) {
        // The scaled em divided by EmboldenDivisor is rounded to whole pixels, with one pixel at
        // least: a 48-pixel em gives 2 pixels.
        FT_Pos strength = FT_MulFix(face->units_per_EM, face->size->metrics.y_scale) / EmboldenDivisor;
        slot->boldAdvance = std::max(OnePixel, (strength + OnePixel / 2) & ~(OnePixel - 1));
    }
    // The shaping font takes its own reference on the FreeType face and loads glyphs with
    // GlyphLoadFlags.
    slot->shaper.reset(hb_ft_font_create_referenced(face));
    hb_ft_font_set_load_flags(slot->shaper.get(), GlyphLoadFlags);
    return slot;
}

// Cell, underline and strike-out metrics from the chosen face.
void SetFontMetrics(TextFont* font) {
    // The metrics come from faces[0], the face matched to the request; fallback faces added later
    // do not change them.
    FT_Face face = font->faces.front()->face.get();
    FT_Fixed scale = face->size->metrics.y_scale;
    auto [ascent, descent] = WinAscentDescent(face);
    // Font units are scaled by the face's vertical scale and rounded to pixels. The cell height is
    // ascent plus descent.
    font->ascent = RoundPixels(FT_MulFix(ascent, scale));
    font->cellHeight = RoundPixels(FT_MulFix(ascent + descent, scale));

    std::int32_t underlineThickness = std::max(1, RoundPixels(FT_MulFix(face->underline_thickness, scale)));
    // FreeType measures upward from the baseline, and negating gives a downward offset. The bar
    // starts half its thickness above its centre: centre 3 with thickness 2 gives a top of 2.
    std::int32_t underlineCentre = -RoundPixels(FT_MulFix(face->underline_position, scale));
    font->underline = {underlineCentre - underlineThickness / 2, underlineThickness};

    auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    // The OS/2 strike-out is used only when the table exists and gives a positive size.
    if (os2 && os2->version != NoOs2Version && os2->yStrikeoutSize > 0) {
        font->strikeOut = {-RoundPixels(FT_MulFix(os2->yStrikeoutPosition, scale)),
                           std::max(1, RoundPixels(FT_MulFix(os2->yStrikeoutSize, scale)))};
    } else {
        // Otherwise the bar sits 0.26 em above the baseline, truncated, with the underline's
        // thickness: a 20-pixel em gives -5.
        font->strikeOut = {-static_cast<std::int32_t>(StrikeOutEmFraction * font->emSize / OnePixel),
                           underlineThickness};
    }
}

std::unique_ptr<TextFont> CreateTextFont(FontEngine* engine, const FontRequest& request) {
    auto font = std::make_unique<TextFont>();
    font->engine = engine;
    font->request = request;
    font->language = LanguageOfCharSet(request.charSet);
    FcPatternPtr pattern = RequestPattern(*font, nullptr);
    if (!pattern) return nullptr;
    FcResult result = FcResultNoMatch;
    FcPatternPtr match(FcFontMatch(engine->config.get(), pattern.get(), &result));
    std::string file;
    int index = 0;
    if (!match || !FileOfPattern(match.get(), &file, &index)) return nullptr;
    font->face = FaceOfPattern(match.get(), request.faceName);

    // This temporary face is opened only to read the units the em size depends on; the slot is
    // then opened at that size.
    FT_Face probe = nullptr;
    if (FT_New_Face(engine->library.get(), file.c_str(), index, &probe) != 0)
        return nullptr;
    font->emSize = EmSizeFor(probe, request.height);
    FT_Done_Face(probe);

    auto slot = OpenFaceSlot(*font, file, index, font->emSize);
    if (!slot) return nullptr;
    font->faces.push_back(std::move(slot));
    // SetFontMetrics reads faces[0], so the slot must be pushed first.
    SetFontMetrics(font.get());
    return font;
}

// Asks fontconfig for a face that has `ch` and opens it (or finds it open).
std::size_t FindFallbackFace(TextFont* font, char32_t ch) {
    // A set holding only ch makes fontconfig prefer faces that cover it.
    FcCharSet* cover = FcCharSetCreate();
    if (!cover) return 0;
    FcCharSetAddChar(cover, ch);
    FcPatternPtr pattern = RequestPattern(*font, cover);
    FcCharSetDestroy(cover);
    if (!pattern) return 0;
    FcResult result = FcResultNoMatch;
    std::unique_ptr<FcFontSet, FcFontSetCloser> set(
        FcFontSort(font->engine->config.get(), pattern.get(), FcFalse, nullptr, &result));
    if (!set) return 0;
    for (int i = 0; i < set->nfont; ++i) {
        FcCharSet* has = nullptr;
        if (FcPatternGetCharSet(set->fonts[i], FC_CHARSET, 0, &has) != FcResultMatch ||
            !FcCharSetHasChar(has, ch))
            continue;
        std::string file;
        int index = 0;
        if (!FileOfPattern(set->fonts[i], &file, &index)) continue;
        // A face already open with the same file and index is reused, and that may be faces[0]
        // itself.
        for (std::size_t f = 0; f < font->faces.size(); ++f)
            if (font->faces[f]->file == file && font->faces[f]->index == index) return f;
        auto slot = OpenFaceSlot(*font, file, index, font->emSize);
        // FaceHasChar confirms that the opened face really has ch; if not, the next candidate is
        // tried.
        if (!slot || !FaceHasChar(*slot, ch)) continue;
        font->faces.push_back(std::move(slot));
        return font->faces.size() - 1;
    }
    // 0 is the chosen face, so a character that no candidate has is left to it.
    return 0;
}

}  // namespace

// Controls and format characters (bidi marks, joiners) go with their neighbours.
bool IsInvisible(char32_t ch) {
    hb_unicode_general_category_t category =
        hb_unicode_general_category(hb_unicode_funcs_get_default(), ch);
    return category == HB_UNICODE_GENERAL_CATEGORY_CONTROL ||
           category == HB_UNICODE_GENERAL_CATEGORY_FORMAT;
}

// The face that draws `ch`: the chosen face, else a fallback face (0 when none has it).
std::size_t FaceForChar(TextFont* font, char32_t ch) {
    // The chosen face wins whenever it has the character, and that answer is not cached.
    if (FaceHasChar(*font->faces.front(), ch)) return 0;
    auto known = font->fallbackOf.find(ch);
    // Cached answers include 0, so a character that no face has is searched for only once.
    if (known != font->fallbackOf.end()) return known->second;
    std::size_t chosen = 0;
    // Fallback faces already open are tried in the order they were opened, before asking
    // fontconfig.
    for (std::size_t f = 1; f < font->faces.size() && chosen == 0; ++f)
        if (FaceHasChar(*font->faces[f], ch)) chosen = f;
    if (chosen == 0) chosen = FindFallbackFace(font, ch);
    font->fallbackOf.emplace(ch, chosen);
    return chosen;
}

void FontEngineDeleter::operator()(FontEngine* engine) const { delete engine; }

FontEnginePtr CreateFontEngine(const std::string& fontFolder) {
    FontEnginePtr engine(new FontEngine);
    FT_Library library = nullptr;
    // Returning null here or below deletes the partly built engine through FontEngineDeleter.
    if (FT_Init_FreeType(&library) != 0) return nullptr;
    engine->library.reset(library);
    if (fontFolder.empty()) {
        // Without a folder, the system configuration is loaded together with its fonts.
        engine->config.reset(FcInitLoadConfigAndFonts());
    } else {
        std::error_code error;
        if (!std::filesystem::is_directory(fontFolder, error)) return nullptr;
        // With a folder, an empty configuration gets only that folder's fonts.
        engine->config.reset(FcConfigCreate());
        if (engine->config &&
            !FcConfigAppFontAddDir(engine->config.get(), reinterpret_cast<const FcChar8*>(fontFolder.c_str())))
            return nullptr;
    }
    engine->shapingBuffer.reset(hb_buffer_create());
    // This also catches a failed FcInitLoadConfigAndFonts or FcConfigCreate, and a shaping buffer
    // that could not be allocated.
    if (!engine->config || !hb_buffer_allocation_successful(engine->shapingBuffer.get())) return nullptr;
    return engine;
}

void ReleaseFonts(FontEngine* engine) {
    if (engine == nullptr) return;
    engine->recentLines.clear();
    engine->fonts.clear();
}

std::size_t OpenFontCount(const FontEngine* engine) { return engine == nullptr ? 0 : engine->fonts.size(); }

const TextFont* OpenTextFont(FontEngine* engine, const FontRequest& request) {
    if (engine == nullptr) return nullptr;
    // Equal requests share one TextFont, and the pointer stays valid while the engine's map holds
    // it, until ReleaseFonts clears the map.
    std::string key = CacheKey(request);
    auto found = engine->fonts.find(key);
    if (found != engine->fonts.end()) return found->second.get();
    std::unique_ptr<TextFont> font = CreateTextFont(engine, request);
    // A failed creation is not cached, so the same request is tried again on the next call.
    if (!font) return nullptr;
    return engine->fonts.emplace(key, std::move(font)).first->second.get();
}

TextFontFace FaceOfTextFont(const TextFont* font) {
    return font == nullptr ? TextFontFace{} : font->face;
}

}  // namespace ostrel::platform
