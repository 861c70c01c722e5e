// SPDX-License-Identifier: GPL-3.0-or-later
// PGS screens scaled onto the DVD frame and reduced to four colour indices
// (the rules are in the header): the census of a screen's palette entries,
// its text and edge colours, the box filter, the reduction, the sequence of
// pictures over a stream and the stream palette.
#include "supkit/pgs_dvd_pictures.h"

#include <algorithm>
#include <cstring>
#include <numeric>
#include <map>
#include <utility>

#include "supkit/video_colour.h"

namespace ostrel {
namespace {

// A colour counts as visible from this alpha (one half) on.
constexpr int HalfAlpha = 128;
// Places on the line from edge (0) to text (1), in quarters: below one
// quarter the edge, from three quarters the text, between them the
// antialiasing level.
constexpr std::uint64_t Quarters = 4;
constexpr std::uint64_t EdgeBelowQuarters = 1;
constexpr std::uint64_t TextFromQuarters = 3;
// Two colours closer than this (Euclidean, in RGB levels) are one colour:
// an edge must differ at least this much from the text.
constexpr int MinContrast = 64;
// An edge colour takes at least this part of a screen's visible pixels.
constexpr double MinEdgeShare = 0.01;
// The enclosed colour lies beside transparent pixels at least this much
// (as a share of its pixels) less often than the colour around it.
constexpr double EnclosureMargin = 0.1;
// Colour triples within this many levels in every channel share entries.
constexpr int NearLevels = 6;
constexpr int MaxAlpha = 255;
constexpr int MaxContrast = 15;

int Distance2(const PgsColour& a, const PgsColour& b) {
    const int red = a.red - b.red;
    const int green = a.green - b.green;
    const int blue = a.blue - b.blue;
    return red * red + green * green + blue * blue;
}

int Luminance(const PgsColour& colour) { return LuminanceThousandths(colour.red, colour.green, colour.blue); }

std::uint32_t Packed(const PgsColour& colour) {
    return static_cast<std::uint32_t>(colour.red) << 24 | static_cast<std::uint32_t>(colour.green) << 16 |
           static_cast<std::uint32_t>(colour.blue) << 8 | colour.alpha;
}

bool Visible(const PgsColour& colour) { return colour.alpha >= HalfAlpha; }

// How many pixels of a screen use each palette entry.
using Census = std::array<std::uint64_t, PgsPaletteSize>;

// A screen's objects decoded, each into a buffer of its own that is reused
// for the next screen.
class ScreenPixels {
public:
    ScreenPixels() = default;
    ScreenPixels(const ScreenPixels&) = delete;
    ScreenPixels& operator=(const ScreenPixels&) = delete;
    ScreenPixels(ScreenPixels&&) = default;
    ScreenPixels& operator=(ScreenPixels&&) = default;

    void Decode(const PgsDisplaySet& set) {
        if (buffers_.size() < set.shown.size()) buffers_.resize(set.shown.size());
        objects_.clear();
        for (std::size_t i = 0; i < set.shown.size(); ++i) objects_.push_back(DecodeShown(set.shown[i], &buffers_[i]));
    }
    // The shown part of each of the set's objects, in the set's order.
    const std::vector<PgsShownPixels>& Objects() const { return objects_; }

private:
    std::vector<std::vector<std::uint8_t>> buffers_;
    std::vector<PgsShownPixels> objects_;
};

// Counts the entries of every `rowStep`-th row of each object (rows 0,
// rowStep, ...). Four counts per entry, one for each pixel position modulo
// 4, so that runs of one entry do not wait on their own count.
Census TakeCensus(const std::vector<PgsShownPixels>& objects, int rowStep) {
    Census census{};
    constexpr int Lanes = 4;
    for (const PgsShownPixels& object : objects) {
        std::array<std::array<std::uint32_t, PgsPaletteSize>, Lanes> counts{};
        for (int y = 0; y < object.height; y += rowStep) {
            const std::uint8_t* pixels = object.Row(y);
            int x = 0;
            for (; x + Lanes <= object.width; x += Lanes) {
                for (int lane = 0; lane < Lanes; ++lane) ++counts[lane][pixels[x + lane]];
            }
            for (; x < object.width; ++x) ++counts[0][pixels[x]];
        }
        for (const auto& lane : counts) {
            for (int entry = 0; entry < PgsPaletteSize; ++entry) census[entry] += lane[entry];
        }
    }
    return census;
}

// How strongly the screen shows under its colours: pixels times alpha.
std::uint64_t Presence(const Census& census, const PgsColours& colours) {
    std::uint64_t presence = 0;
    for (int entry = 0; entry < PgsPaletteSize; ++entry) presence += census[entry] * colours[entry].alpha;
    return presence;
}

bool AnyVisible(const Census& census, const PgsColours& colours) {
    for (int entry = 0; entry < PgsPaletteSize; ++entry) {
        if (census[entry] > 0 && Visible(colours[entry])) return true;
    }
    return false;
}

// The census of a screen. Which colours dominate and how strongly a screen
// shows can be told from every fourth row (counting every pixel took as long
// as scaling the screen); whether anything shows at all takes every row
// when that sample has seen nothing visible.
constexpr int CensusRowStep = 4;

// The census keeps the screen's objects decoded for the work that follows.
class ScreenCensus {
public:
    ScreenCensus() = default;
    explicit ScreenCensus(const PgsDisplaySet& set) { Take(set); }

    // Decodes the set's objects and counts their entries.
    void Take(const PgsDisplaySet& set) {
        pixels_.Decode(set);
        counts_ = TakeCensus(pixels_.Objects(), CensusRowStep);
        taken_ = true;
        whole_ = false;
    }

    const Census& Counts() const { return counts_; }
    // The objects of the screen counted, decoded.
    const std::vector<PgsShownPixels>& Pixels() const { return pixels_.Objects(); }

    // Whether the screen shows anything under `colours`.
    bool Shows(const PgsColours& colours) {
        if (AnyVisible(counts_, colours)) return true;
        if (whole_ || !taken_) return false;
        counts_ = TakeCensus(pixels_.Objects(), 1);
        whole_ = true;
        return AnyVisible(counts_, colours);
    }

private:
    ScreenPixels pixels_;
    Census counts_{};
    bool taken_ = false;
    bool whole_ = false;
};

// The two colours a screen is drawn in. Without an edge, `edge` is the text colour.
struct TextAndEdge {
    PgsColour text;
    PgsColour edge;
    bool hasEdge = false;
};

// The two dominant visible colours, as palette entries: the most common,
// and the one furthest from it weighted by its count, taken as the most
// common entry of the colours nearer to it; -1 when there is none.
std::pair<int, int> DominantEntries(const Census& census, const PgsColours& colours) {
    int first = -1;
    std::uint64_t visible = 0;
    for (int entry = 0; entry < PgsPaletteSize; ++entry) {
        if (census[entry] == 0 || !Visible(colours[entry])) continue;
        visible += census[entry];
        if (first < 0 || census[entry] > census[first]) first = entry;
    }
    if (first < 0) return {-1, -1};
    int far = -1;
    double farWeight = 0;
    for (int entry = 0; entry < PgsPaletteSize; ++entry) {
        if (census[entry] == 0 || !Visible(colours[entry])) continue;
        const int distance = Distance2(colours[entry], colours[first]);
        const double weight = static_cast<double>(census[entry]) * distance;
        if (distance >= MinContrast * MinContrast && weight > farWeight) far = entry, farWeight = weight;
    }
    if (far < 0) return {first, -1};
    int second = far;
    std::uint64_t secondCluster = 0;
    for (int entry = 0; entry < PgsPaletteSize; ++entry) {
        if (census[entry] == 0 || !Visible(colours[entry])) continue;
        if (Distance2(colours[entry], colours[far]) >= Distance2(colours[entry], colours[first])) continue;
        secondCluster += census[entry];
        if (census[entry] > census[second]) second = entry;
    }
    if (static_cast<double>(secondCluster) < MinEdgeShare * static_cast<double>(visible)) return {first, -1};
    return {first, second};
}

// The shares of the pixels nearer to colour `a` (index 0) and nearer to `b`
// (index 1) that lie beside a transparent pixel or the object's border.
std::array<double, 2> SharesBesideClear(const PgsColours& colours, const std::vector<PgsShownPixels>& objects,
                                        const PgsColour& a, const PgsColour& b) {
    std::array<std::int8_t, PgsPaletteSize> side{};
    std::array<bool, PgsPaletteSize> clear{};
    for (int entry = 0; entry < PgsPaletteSize; ++entry) {
        const PgsColour& colour = colours[entry];
        clear[entry] = !Visible(colour);
        side[entry] = clear[entry] ? -1 : (Distance2(colour, a) <= Distance2(colour, b) ? 0 : 1);
    }
    std::array<std::uint64_t, 2> pixels{};
    std::array<std::uint64_t, 2> beside{};
    for (const PgsShownPixels& object : objects) {
        const int width = object.width;
        for (int y = 0; y < object.height; ++y) {
            const std::uint8_t* row = object.Row(y);
            for (int x = 0; x < width; ++x) {
                const int k = side[row[x]];
                if (k < 0) continue;
                ++pixels[k];
                const bool atBorder = x == 0 || y == 0 || x == width - 1 || y == object.height - 1;
                if (atBorder || clear[row[x - 1]] || clear[row[x + 1]] || clear[object.Row(y - 1)[x]] ||
                    clear[object.Row(y + 1)[x]])
                    ++beside[k];
            }
        }
    }
    std::array<double, 2> shares{};
    for (int k = 0; k < 2; ++k)
        shares[k] = pixels[k] > 0 ? static_cast<double>(beside[k]) / static_cast<double>(pixels[k]) : 0.0;
    return shares;
}

// Which of two colours is the text, remembered per pair of colours for a run
// over a stream (the same two colours keep their roles).
class TextRoles {
public:
    TextAndEdge Find(const PgsDisplaySet& set, const ScreenCensus& census) {
        const auto [first, second] = DominantEntries(census.Counts(), set.colours);
        const PgsColour& a = set.colours[std::max(first, 0)];
        if (second < 0) return TextAndEdge{a, a, false};
        const PgsColour& b = set.colours[second];
        const std::pair<std::uint32_t, std::uint32_t> key{Packed(a), Packed(b)};
        auto known = firstIsText_.find(key);
        if (known == firstIsText_.end())
            known = firstIsText_.emplace(key, FirstIsText(set.colours, census.Pixels(), a, b)).first;
        return known->second ? TextAndEdge{a, b, true} : TextAndEdge{b, a, true};
    }

private:
    static bool FirstIsText(const PgsColours& colours, const std::vector<PgsShownPixels>& objects, const PgsColour& a,
                            const PgsColour& b) {
        const std::array<double, 2> beside = SharesBesideClear(colours, objects, a, b);
        if (beside[0] + EnclosureMargin <= beside[1]) return true;
        if (beside[1] + EnclosureMargin <= beside[0]) return false;
        return Luminance(a) >= Luminance(b);
    }

    std::map<std::pair<std::uint32_t, std::uint32_t>, bool> firstIsText_;
};

// What each palette entry brings to a DVD pixel, as two whole numbers in
// one word so that one addition sums both: its alpha (0 to 255) in the low
// half and, in the high half, its alpha times its place between the edge
// (0) and the text (1) colour. A DVD pixel's sums reach at most
// 255 * 4096 * 4096 (frames up to PgsMaxFrameSide; objects on one screen do
// not overlap), so the low half never carries into the high one.
using EntryValues = std::array<std::uint64_t, PgsPaletteSize>;
constexpr int HighHalf = 32;
constexpr std::uint64_t LowHalf = 0xFFFFFFFFu;

EntryValues ValuesOf(const PgsColours& colours, const TextAndEdge& roles) {
    EntryValues values{};
    const int axisRed = roles.text.red - roles.edge.red;
    const int axisGreen = roles.text.green - roles.edge.green;
    const int axisBlue = roles.text.blue - roles.edge.blue;
    const int axisLength2 = Distance2(roles.text, roles.edge);
    for (int entry = 0; entry < PgsPaletteSize; ++entry) {
        const PgsColour& colour = colours[entry];
        const int cover = colour.alpha;
        int text = cover;
        if (roles.hasEdge && axisLength2 > 0) {
            const int along = (colour.red - roles.edge.red) * axisRed + (colour.green - roles.edge.green) * axisGreen +
                              (colour.blue - roles.edge.blue) * axisBlue;
            text = (cover * std::clamp(along, 0, axisLength2) + axisLength2 / 2) / axisLength2;
        }
        values[entry] = static_cast<std::uint64_t>(text) << HighHalf | static_cast<std::uint64_t>(cover);
    }
    return values;
}

// The box filter along one axis, in whole units: a source pixel is
// `sourceUnits` long and a target pixel `targetUnits`, so every border falls
// on a unit and every overlap is exact. For each target pixel of a place:
// the source pixels under it, first to last (counted from the object's
// origin), and how many units of the first and of the last lie under it;
// the ones between lie wholly under it. A target pixel's weights add up to
// targetUnits, so a DVD pixel's sums add up to at most
// 255 * targetUnits(x) * targetUnits(y).
struct Window {
    int first = 0;
    int last = -1;  // none under it when last < first
    std::uint32_t firstUnits = 0;
    std::uint32_t lastUnits = 0;
};

struct AxisWindows {
    std::uint32_t sourceUnits = 1;
    std::uint32_t targetUnits = 1;
    std::vector<Window> windows;
};

AxisWindows WindowsOf(int origin, int length, int sourceSize, int targetSize, int placeFrom, int placeLength) {
    AxisWindows axis;
    const int common = std::gcd(sourceSize, targetSize);
    axis.sourceUnits = static_cast<std::uint32_t>(targetSize / common);
    axis.targetUnits = static_cast<std::uint32_t>(sourceSize / common);
    const std::int64_t sourceUnits = axis.sourceUnits;
    const std::int64_t targetUnits = axis.targetUnits;
    axis.windows.reserve(static_cast<std::size_t>(placeLength));
    for (int target = placeFrom; target < placeFrom + placeLength; ++target) {
        const std::int64_t from = target * targetUnits;
        const std::int64_t to = from + targetUnits;
        const std::int64_t first = std::max<std::int64_t>(from / sourceUnits, origin);
        const std::int64_t last = std::min<std::int64_t>((to - 1) / sourceUnits, origin + length - 1);
        const auto inside = [&](std::int64_t source) {
            return static_cast<std::uint32_t>(std::min(to, (source + 1) * sourceUnits) -
                                              std::max(from, source * sourceUnits));
        };
        Window window;
        if (first <= last)
            window = Window{static_cast<int>(first - origin), static_cast<int>(last - origin), inside(first), inside(last)};
        axis.windows.push_back(window);
    }
    return axis;
}

// Along a row, when no target pixel has more than four source pixels under
// it (from HD down to DVD), each target pixel takes four taps: the source
// pixels from `first` on with their units, zero for the ones past the last.
// The row is read from a copy with room for the taps past its end.
constexpr int Taps = 4;

struct FourTaps {
    int first = 0;
    std::array<std::uint32_t, Taps> units{};
};

std::vector<FourTaps> TapsOf(const AxisWindows& columns) {
    std::vector<FourTaps> taps;
    for (const Window& window : columns.windows) {
        if (window.last - window.first >= Taps) return {};
        FourTaps tap;
        tap.first = std::max(window.first, 0);
        for (int s = window.first; s <= window.last; ++s) {
            tap.units[static_cast<std::size_t>(s - window.first)] = s == window.first  ? window.firstUnits
                                                                    : s == window.last ? window.lastUnits
                                                                                       : columns.sourceUnits;
        }
        taps.push_back(tap);
    }
    return taps;
}

void TapRow(const std::uint8_t* pixels, const std::vector<FourTaps>& taps, const EntryValues& values,
            std::uint64_t* out) {
    for (std::size_t t = 0; t < taps.size(); ++t) {
        const std::uint8_t* at = pixels + taps[t].first;
        const std::array<std::uint32_t, Taps>& units = taps[t].units;
        out[t] = units[0] * values[at[0]] + units[1] * values[at[1]] + units[2] * values[at[2]] +
                 units[3] * values[at[3]];
    }
}

void GatherRow(const std::uint8_t* pixels, const AxisWindows& columns, const EntryValues& values, std::uint64_t* out) {
    for (std::size_t t = 0; t < columns.windows.size(); ++t) {
        const Window& window = columns.windows[t];
        if (window.last < window.first) {
            out[t] = 0;
            continue;
        }
        std::uint64_t sum = window.firstUnits * values[pixels[window.first]];
        if (window.last > window.first) {
            std::uint64_t middle = 0;
            for (int s = window.first + 1; s < window.last; ++s) middle += values[pixels[s]];
            sum += columns.sourceUnits * middle + window.lastUnits * values[pixels[window.last]];
        }
        out[t] = sum;
    }
}

// One object filtered target row by target row. Neighbouring target rows
// share a source row at their border; the last source row filtered is kept
// for the next.
class ObjectFilter {
public:
    ObjectFilter(const PgsShownObject& object, const PgsShownPixels& pixels, const PgsComposition& composition,
                 DvdFrame frame, const DvdArea& place)
        : object_(pixels),
          place_(place),
          columns_(WindowsOf(object.x, object.width, composition.width, frame.width, place.x, place.width)),
          rows_(WindowsOf(object.y, object.height, composition.height, frame.height, place.y, place.height)),
          kept_(static_cast<std::size_t>(place.width)),
          scratch_(static_cast<std::size_t>(place.width)) {
        taps_ = TapsOf(columns_);
        if (!taps_.empty()) padded_.assign(static_cast<std::size_t>(object.width) + Taps, 0);
    }

    const DvdArea& Place() const { return place_; }
    // How many units of area a DVD pixel has: every object of a screen has the same.
    std::uint64_t UnitsOfPixel() const {
        return static_cast<std::uint64_t>(columns_.targetUnits) * rows_.targetUnits;
    }

    // Adds the object's part of DVD frame row `y` to `sums`, which holds the
    // place's columns.
    void AddRow(int y, const EntryValues& values, std::uint64_t* sums) {
        const Window& window = rows_.windows[static_cast<std::size_t>(y - place_.y)];
        for (int s = window.first; s <= window.last; ++s) {
            const std::uint64_t weight = s == window.first  ? window.firstUnits
                                         : s == window.last ? window.lastUnits
                                                            : rows_.sourceUnits;
            const std::uint64_t* row = Filtered(s, s == window.last, values);
            if (row == nullptr) continue;
            for (int x = 0; x < place_.width; ++x) sums[x] += weight * row[x];
        }
    }

private:
    // Source row `s` filtered along the row; null when it is clear (all one
    // transparent entry). With `keep`, it is kept for the next target row.
    const std::uint64_t* Filtered(int s, bool keep, const EntryValues& values) {
        if (s == keptRow_) return keptClear_ ? nullptr : kept_.data();
        const std::uint8_t* pixels = object_.Row(s);
        const bool clear =
            values[pixels[0]] == 0 && std::memcmp(pixels, pixels + 1, static_cast<std::size_t>(object_.width) - 1) == 0;
        if (!clear && !taps_.empty()) {
            std::copy(pixels, pixels + object_.width, padded_.begin());
            TapRow(padded_.data(), taps_, values, scratch_.data());
        } else if (!clear) {
            GatherRow(pixels, columns_, values, scratch_.data());
        }
        if (keep) {
            std::swap(kept_, scratch_);
            keptRow_ = s;
            keptClear_ = clear;
        }
        if (clear) return nullptr;
        return keep ? kept_.data() : scratch_.data();
    }

    PgsShownPixels object_;
    DvdArea place_;
    AxisWindows columns_;
    AxisWindows rows_;
    std::vector<FourTaps> taps_;  // when no target pixel has more than four source pixels under it
    std::vector<std::uint8_t> padded_;
    int keptRow_ = -1;
    bool keptClear_ = false;
    std::vector<std::uint64_t> kept_;
    std::vector<std::uint64_t> scratch_;
};

// The index of a DVD pixel from its sums, `full` being the sum of a pixel
// wholly covered at alpha 255.
// (Edge 1, antialiasing 2 and text 3 count the thresholds passed, without
// branches.)
std::uint8_t IndexOf(std::uint64_t sums, std::uint64_t full) {
    static_assert(DvdEdgeIndex == 1 && DvdAntialiasIndex == 2 && DvdTextIndex == 3);
    const std::uint64_t cover = sums & LowHalf;
    const std::uint64_t text = sums >> HighHalf;
    const bool visible = 2 * cover >= full;  // alpha from one half on
    const int passed = 1 + static_cast<int>(Quarters * text >= EdgeBelowQuarters * cover) +
                       static_cast<int>(Quarters * text >= TextFromQuarters * cover);
    return static_cast<std::uint8_t>(visible ? passed : DvdBackgroundIndex);
}

DvdColour DvdColourOf(const PgsColour& colour) {
    return DvdColour{colour.red, colour.green, colour.blue,
                     static_cast<std::uint8_t>((colour.alpha * MaxContrast + MaxAlpha / 2) / MaxAlpha)};
}

DvdColour Halfway(const DvdColour& a, const DvdColour& b) {
    const auto mean = [](int x, int y) { return static_cast<std::uint8_t>((x + y + 1) / 2); };
    return DvdColour{mean(a.red, b.red), mean(a.green, b.green), mean(a.blue, b.blue), mean(a.alpha, b.alpha)};
}

std::uint16_t AlphaWordOf(const std::array<DvdColour, DvdIndexCount>& colours) {
    unsigned word = 0;
    for (int index = DvdIndexCount - 1; index >= 0; --index) word = word << 4 | colours[index].alpha;
    return static_cast<std::uint16_t>(word);
}

DvdArea Union(const DvdArea& a, const DvdArea& b) {
    if (a.Empty()) return b;
    if (b.Empty()) return a;
    const int left = std::min(a.x, b.x);
    const int top = std::min(a.y, b.y);
    const int right = std::max(a.x + a.width, b.x + b.width);
    const int bottom = std::max(a.y + a.height, b.y + b.height);
    return DvdArea{left, top, right - left, bottom - top};
}

bool AnyInk(const std::vector<std::uint8_t>& indices, int stride, const DvdArea& part) {
    for (int y = part.y; y < part.y + part.height; ++y) {
        const auto row = indices.begin() + static_cast<std::ptrdiff_t>(y) * stride;
        if (std::any_of(row + part.x, row + part.x + part.width, [](std::uint8_t i) { return i != 0; })) return true;
    }
    return false;
}

// The picture cut down to `part` (in its own coordinates).
void CutTo(const DvdArea& part, DvdPicture* picture) {
    std::vector<std::uint8_t> indices(static_cast<std::size_t>(part.width) * part.height);
    for (int y = 0; y < part.height; ++y) {
        const auto from = picture->indices.begin() + static_cast<std::ptrdiff_t>(part.y + y) * picture->area.width + part.x;
        std::copy(from, from + part.width, indices.begin() + static_cast<std::ptrdiff_t>(y) * part.width);
    }
    picture->indices = std::move(indices);
    picture->area = DvdArea{picture->area.x + part.x, picture->area.y + part.y, part.width, part.height};
}

// Scales and reduces one screen whose census is known; the census holds the
// decoded objects of its set, which shows the same picture as `set`.
std::optional<DvdPicture> ReduceScreen(const PgsDisplaySet& set, ScreenCensus* census, DvdFrame frame,
                                       TextRoles* roles) {
    const PgsComposition& composition = set.composition;
    if (frame.width <= 0 || frame.height <= 0 || composition.width > PgsMaxFrameSide ||
        composition.height > PgsMaxFrameSide || !census->Shows(set.colours))
        return std::nullopt;
    std::vector<DvdArea> places;
    DvdArea area;
    for (const PgsShownObject& object : set.shown) {
        places.push_back(ScaleToDvd(object.x, object.y, object.width, object.height, composition.width,
                                    composition.height, frame));
        area = Union(area, places.back());
    }
    if (area.Empty()) return std::nullopt;

    const TextAndEdge colours = roles->Find(set, *census);
    const EntryValues values = ValuesOf(set.colours, colours);
    std::vector<ObjectFilter> filters;
    for (std::size_t i = 0; i < set.shown.size(); ++i) {
        if (!places[i].Empty()) filters.emplace_back(set.shown[i], census->Pixels()[i], composition, frame, places[i]);
    }
    DvdPicture picture;
    picture.pts = set.pts;
    picture.area = area;
    picture.indices.assign(static_cast<std::size_t>(area.width) * area.height, DvdBackgroundIndex);
    const std::uint64_t full = static_cast<std::uint64_t>(MaxAlpha) * filters.front().UnitsOfPixel();
    std::vector<std::uint64_t> sums(static_cast<std::size_t>(area.width), 0);
    for (int y = area.y; y < area.y + area.height; ++y) {
        int low = area.width;
        int high = 0;
        for (ObjectFilter& filter : filters) {
            const DvdArea& place = filter.Place();
            if (y < place.y || y >= place.y + place.height) continue;
            filter.AddRow(y, values, sums.data() + (place.x - area.x));
            low = std::min(low, place.x - area.x);
            high = std::max(high, place.x - area.x + place.width);
        }
        std::uint8_t* indices = picture.indices.data() + static_cast<std::size_t>(y - area.y) * area.width;
        for (int x = low; x < high; ++x) {
            indices[x] = IndexOf(sums[static_cast<std::size_t>(x)], full);
            sums[static_cast<std::size_t>(x)] = 0;
        }
    }

    DvdArea visible;
    for (std::size_t i = 0; i < set.shown.size(); ++i) {
        if (places[i].Empty()) continue;
        const DvdArea inside{places[i].x - area.x, places[i].y - area.y, places[i].width, places[i].height};
        if (!AnyInk(picture.indices, area.width, inside)) continue;
        picture.positions.push_back(places[i]);
        picture.forced = picture.forced || set.shown[i].forced;
        visible = Union(visible, inside);
    }
    if (visible.Empty()) return std::nullopt;
    if (visible != DvdArea{0, 0, area.width, area.height}) CutTo(visible, &picture);
    std::stable_sort(picture.positions.begin(), picture.positions.end(),
                     [](const DvdArea& a, const DvdArea& b) { return a.y != b.y ? a.y < b.y : a.x < b.x; });

    picture.colours[DvdBackgroundIndex] = DvdColour{};
    picture.colours[DvdEdgeIndex] = DvdColourOf(colours.edge);
    picture.colours[DvdTextIndex] = DvdColourOf(colours.text);
    picture.colours[DvdAntialiasIndex] = Halfway(picture.colours[DvdEdgeIndex], picture.colours[DvdTextIndex]);
    picture.alphaWord = AlphaWordOf(picture.colours);
    return picture;
}

// The colours of a picture's three visible indices (without contrast), edge first.
using Triple = std::array<std::uint32_t, DvdIndexCount - 1>;

std::uint32_t Rgb(const DvdColour& colour) {
    return static_cast<std::uint32_t>(colour.red) << 16 | static_cast<std::uint32_t>(colour.green) << 8 | colour.blue;
}

Triple TripleOf(const DvdPicture& picture) {
    return Triple{Rgb(picture.colours[DvdEdgeIndex]), Rgb(picture.colours[DvdAntialiasIndex]),
                  Rgb(picture.colours[DvdTextIndex])};
}

int Channel(std::uint32_t rgb, int shift) { return static_cast<int>((rgb >> shift) & 0xFF); }

int RgbDistance2(std::uint32_t a, std::uint32_t b) {
    int sum = 0;
    for (int shift : {0, 8, 16}) sum += (Channel(a, shift) - Channel(b, shift)) * (Channel(a, shift) - Channel(b, shift));
    return sum;
}

bool Near(const Triple& a, const Triple& b) {
    for (std::size_t i = 0; i < a.size(); ++i) {
        for (int shift : {0, 8, 16}) {
            if (std::abs(Channel(a[i], shift) - Channel(b[i], shift)) > NearLevels) return false;
        }
    }
    return true;
}

// Triples with their counts, most common first (first seen first among equals).
struct TripleCount {
    Triple triple{};
    std::size_t count = 0;
};

std::vector<TripleCount> CountTriples(const std::vector<DvdPicture>& pictures) {
    std::vector<TripleCount> counts;
    std::map<Triple, std::size_t> slot;
    for (const DvdPicture& picture : pictures) {
        const auto [at, added] = slot.emplace(TripleOf(picture), counts.size());
        if (added) counts.push_back(TripleCount{at->first, 0});
        ++counts[at->second].count;
    }
    std::stable_sort(counts.begin(), counts.end(),
                     [](const TripleCount& a, const TripleCount& b) { return a.count > b.count; });
    return counts;
}

// Near-equal triples gathered under the most common of them.
std::vector<TripleCount> GatherNear(const std::vector<TripleCount>& counts) {
    std::vector<TripleCount> groups;
    for (const TripleCount& one : counts) {
        const auto group = std::find_if(groups.begin(), groups.end(),
                                        [&one](const TripleCount& g) { return Near(g.triple, one.triple); });
        if (group != groups.end()) {
            group->count += one.count;
        } else {
            groups.push_back(one);
        }
    }
    std::stable_sort(groups.begin(), groups.end(),
                     [](const TripleCount& a, const TripleCount& b) { return a.count > b.count; });
    return groups;
}

std::uint16_t PaletteWordOf(const std::array<int, DvdIndexCount>& entries) {
    unsigned word = 0;
    for (int index = DvdIndexCount - 1; index >= 0; --index) word = word << 4 | static_cast<unsigned>(entries[index]);
    return static_cast<std::uint16_t>(word);
}

int NearestEntry(const std::array<std::uint32_t, DvdPaletteSize>& palette, int used, std::uint32_t rgb) {
    int best = 1;
    for (int entry = 2; entry < used; ++entry) {
        if (RgbDistance2(palette[entry], rgb) < RgbDistance2(palette[best], rgb)) best = entry;
    }
    return best;
}

}  // namespace

DvdArea ScaleToDvd(int x, int y, int width, int height, int frameWidth, int frameHeight, DvdFrame frame) {
    if (width <= 0 || height <= 0 || frameWidth <= 0 || frameHeight <= 0 || frame.width <= 0 || frame.height <= 0)
        return DvdArea{};
    const auto floorScaled = [](std::int64_t at, int to, int from) { return at * to / from; };
    const auto ceilScaled = [](std::int64_t at, int to, int from) { return (at * to + from - 1) / from; };
    const std::int64_t left = std::clamp<std::int64_t>(floorScaled(x, frame.width, frameWidth), 0, frame.width);
    const std::int64_t right = std::clamp<std::int64_t>(ceilScaled(x + width, frame.width, frameWidth), 0, frame.width);
    const std::int64_t top = std::clamp<std::int64_t>(floorScaled(y, frame.height, frameHeight), 0, frame.height);
    const std::int64_t bottom =
        std::clamp<std::int64_t>(ceilScaled(y + height, frame.height, frameHeight), 0, frame.height);
    if (right <= left || bottom <= top) return DvdArea{};
    return DvdArea{static_cast<int>(left), static_cast<int>(top), static_cast<int>(right - left),
                   static_cast<int>(bottom - top)};
}

std::optional<DvdPicture> ReducePgsScreen(const PgsDisplaySet& set, DvdFrame frame) {
    TextRoles roles;
    ScreenCensus census(set);
    return ReduceScreen(set, &census, frame, &roles);
}

DvdSubPictures ReduceForDvd(const PgsStream& stream, DvdFrame frame) {
    DvdSubPictures result;
    TextRoles roles;
    ScreenCensus census;  // of the screen on show: sets with the same picture share it

    // The picture on show: the set that put it there, and the set of its
    // run where it is most opaque, whose colours it takes.
    struct Showing {
        std::size_t first = 0;
        std::size_t strongest = 0;
        std::uint64_t presence = 0;
    };
    std::optional<Showing> showing;
    const auto close = [&](std::optional<std::uint32_t> end) {
        if (!showing) return;
        std::optional<DvdPicture> picture = ReduceScreen(stream.sets[showing->strongest], &census, frame, &roles);
        if (picture) {
            picture->set = showing->first;
            picture->pts = stream.sets[showing->first].pts;
            picture->end = end;
            result.pictures.push_back(std::move(*picture));
        }
        showing.reset();
    };

    for (std::size_t i = 0; i < stream.sets.size(); ++i) {
        const PgsDisplaySet& set = stream.sets[i];
        if (!set.samePicture) {
            close(set.pts);
            census.Take(set);
        }
        if (!census.Shows(set.colours)) {
            close(set.pts);
            continue;
        }
        const std::uint64_t presence = Presence(census.Counts(), set.colours);
        if (!showing) {
            showing = Showing{i, i, presence};
        } else if (presence > showing->presence) {
            showing->strongest = i;
            showing->presence = presence;
        }
    }
    close(std::nullopt);
    result.palette = AssignDvdPalette(&result.pictures);
    return result;
}

std::array<std::uint32_t, DvdPaletteSize> AssignDvdPalette(std::vector<DvdPicture>* pictures) {
    std::array<std::uint32_t, DvdPaletteSize> palette{};
    const std::vector<TripleCount> groups = GatherNear(CountTriples(*pictures));
    const int chosen = std::min<int>(static_cast<int>(groups.size()), DvdPaletteTriples);
    for (int k = 0; k < chosen; ++k) {
        for (int role = 0; role < DvdIndexCount - 1; ++role) palette[1 + 3 * k + role] = groups[k].triple[role];
    }
    const int used = 1 + 3 * chosen;
    for (DvdPicture& picture : *pictures) {
        const Triple triple = TripleOf(picture);
        const auto group = std::find_if(groups.begin(), groups.begin() + chosen,
                                        [&triple](const TripleCount& g) { return Near(g.triple, triple); });
        std::array<int, DvdIndexCount> entries{};
        for (int role = 0; role < DvdIndexCount - 1; ++role) {
            entries[1 + role] = group != groups.begin() + chosen
                                    ? 1 + 3 * static_cast<int>(group - groups.begin()) + role
                                    : NearestEntry(palette, used, triple[role]);
        }
        picture.paletteWord = PaletteWordOf(entries);
    }
    return palette;
}

}  // namespace ostrel
