// PGS screens scaled onto the DVD frame and reduced to four colour indices
// (the rules are in the header): the census of a screen's palette entries,
// its text and edge colours, the box filter, the reduction, the sequence of
// pictures over a stream and the stream palette.
#include "supkit/pgs_dvd_pictures.h"

#include <algorithm>
#include <map>
#include <utility>

namespace ostrel {
namespace {

// A colour counts as visible from this alpha (one half) on.
constexpr int HalfAlpha = 128;
constexpr float HalfCover = 0.5f;
// Rounding in the box filter must not turn an exact half into background.
constexpr float CoverSlack = 1e-4f;
// Places on the line from edge (0) to text (1): below this the edge ...
constexpr float EdgeBelow = 0.25f;
// ... from this on the text, between them the antialiasing level.
constexpr float TextFrom = 0.75f;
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

int Luminance(const PgsColour& colour) { return 299 * colour.red + 587 * colour.green + 114 * colour.blue; }

std::uint32_t Packed(const PgsColour& colour) {
    return static_cast<std::uint32_t>(colour.red) << 24 | static_cast<std::uint32_t>(colour.green) << 16 |
           static_cast<std::uint32_t>(colour.blue) << 8 | colour.alpha;
}

bool Visible(const PgsColour& colour) { return colour.alpha >= HalfAlpha; }

// How many pixels of a screen use each palette entry.
using Census = std::array<std::uint64_t, PgsPaletteSize>;

Census TakeCensus(const PgsDisplaySet& set) {
    Census census{};
    for (const PgsShownObject& object : set.shown) {
        for (std::uint8_t entry : object.pixels) ++census[entry];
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
std::array<double, 2> SharesBesideClear(const PgsDisplaySet& set, const PgsColour& a, const PgsColour& b) {
    std::array<std::int8_t, PgsPaletteSize> side{};
    std::array<bool, PgsPaletteSize> clear{};
    for (int entry = 0; entry < PgsPaletteSize; ++entry) {
        const PgsColour& colour = set.colours[entry];
        clear[entry] = !Visible(colour);
        side[entry] = clear[entry] ? -1 : (Distance2(colour, a) <= Distance2(colour, b) ? 0 : 1);
    }
    std::array<std::uint64_t, 2> pixels{};
    std::array<std::uint64_t, 2> beside{};
    for (const PgsShownObject& object : set.shown) {
        const int width = object.width;
        for (int y = 0; y < object.height; ++y) {
            const std::uint8_t* row = object.pixels.data() + static_cast<std::size_t>(y) * width;
            for (int x = 0; x < width; ++x) {
                const int k = side[row[x]];
                if (k < 0) continue;
                ++pixels[k];
                const bool atBorder = x == 0 || y == 0 || x == width - 1 || y == object.height - 1;
                if (atBorder || clear[row[x - 1]] || clear[row[x + 1]] || clear[row[x - width]] ||
                    clear[row[x + width]])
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
    TextAndEdge Find(const PgsDisplaySet& set, const Census& census) {
        const auto [first, second] = DominantEntries(census, set.colours);
        const PgsColour& a = set.colours[std::max(first, 0)];
        if (second < 0) return TextAndEdge{a, a, false};
        const PgsColour& b = set.colours[second];
        const std::pair<std::uint32_t, std::uint32_t> key{Packed(a), Packed(b)};
        auto known = firstIsText_.find(key);
        if (known == firstIsText_.end()) known = firstIsText_.emplace(key, FirstIsText(set, a, b)).first;
        return known->second ? TextAndEdge{a, b, true} : TextAndEdge{b, a, true};
    }

private:
    static bool FirstIsText(const PgsDisplaySet& set, const PgsColour& a, const PgsColour& b) {
        const std::array<double, 2> beside = SharesBesideClear(set, a, b);
        if (beside[0] + EnclosureMargin <= beside[1]) return true;
        if (beside[1] + EnclosureMargin <= beside[0]) return false;
        return Luminance(a) >= Luminance(b);
    }

    std::map<std::pair<std::uint32_t, std::uint32_t>, bool> firstIsText_;
};

// What each palette entry brings to a DVD pixel: its coverage (alpha, 0 to
// 1) and its coverage times its place between edge (0) and text (1).
struct EntryShares {
    std::array<float, PgsPaletteSize> cover{};
    std::array<float, PgsPaletteSize> text{};
};

EntryShares SharesOf(const PgsColours& colours, const TextAndEdge& roles) {
    EntryShares shares;
    const int axisRed = roles.text.red - roles.edge.red;
    const int axisGreen = roles.text.green - roles.edge.green;
    const int axisBlue = roles.text.blue - roles.edge.blue;
    const int axisLength2 = Distance2(roles.text, roles.edge);
    for (int entry = 0; entry < PgsPaletteSize; ++entry) {
        const PgsColour& colour = colours[entry];
        const float cover = static_cast<float>(colour.alpha) / MaxAlpha;
        float place = 1.0f;
        if (roles.hasEdge && axisLength2 > 0) {
            const int along = (colour.red - roles.edge.red) * axisRed + (colour.green - roles.edge.green) * axisGreen +
                              (colour.blue - roles.edge.blue) * axisBlue;
            place = std::clamp(static_cast<float>(along) / static_cast<float>(axisLength2), 0.0f, 1.0f);
        }
        shares.cover[entry] = cover;
        shares.text[entry] = cover * place;
    }
    return shares;
}

// One axis of the box filter: the part of target pixel `target` (counted
// from the picture's origin) that a source pixel covers.
struct Share {
    int target = 0;
    float weight = 0;
};

// For each of `length` source pixels from `origin` on an axis of
// `sourceSize` pixels scaled to `targetSize`: its shares, from begin[i] to
// begin[i + 1]. Target pixels outside 0 .. targetSize - 1 are left out.
struct AxisSpread {
    std::vector<std::uint32_t> begin;
    std::vector<Share> shares;
};

AxisSpread SpreadAxis(int origin, int length, int sourceSize, int targetSize, int targetOrigin) {
    AxisSpread spread;
    spread.begin.reserve(static_cast<std::size_t>(length) + 1);
    spread.begin.push_back(0);
    const std::int64_t unit = sourceSize;  // a target pixel is `sourceSize` units long, a source pixel `targetSize`
    for (int i = 0; i < length; ++i) {
        const std::int64_t from = static_cast<std::int64_t>(origin + i) * targetSize;
        const std::int64_t to = from + targetSize;
        const std::int64_t last = std::min<std::int64_t>((to - 1) / unit, targetSize - 1);
        for (std::int64_t target = from / unit; target <= last; ++target) {
            const std::int64_t inside = std::min(to, (target + 1) * unit) - std::max(from, target * unit);
            spread.shares.push_back(
                Share{static_cast<int>(target) - targetOrigin, static_cast<float>(inside) / static_cast<float>(unit)});
        }
        spread.begin.push_back(static_cast<std::uint32_t>(spread.shares.size()));
    }
    return spread;
}

// Coverage and text sums over a picture's area, row 0 at the top.
struct Accumulator {
    int width = 0;
    int height = 0;
    std::vector<float> cover;
    std::vector<float> text;
};

// Adds one object to the accumulator by the box filter: each source row is
// spread over the target columns, then over the target rows it touches.
void AddObject(const PgsShownObject& object, const PgsComposition& composition, DvdFrame frame, const DvdArea& area,
               const EntryShares& shares, Accumulator* sums) {
    const AxisSpread columns = SpreadAxis(object.x, object.width, composition.width, frame.width, area.x);
    const AxisSpread rows = SpreadAxis(object.y, object.height, composition.height, frame.height, area.y);
    std::vector<float> rowCover(static_cast<std::size_t>(area.width), 0.0f);
    std::vector<float> rowText(static_cast<std::size_t>(area.width), 0.0f);
    for (int y = 0; y < object.height; ++y) {
        const std::uint8_t* pixels = object.pixels.data() + static_cast<std::size_t>(y) * object.width;
        int low = area.width;
        int high = -1;
        for (int x = 0; x < object.width; ++x) {
            const float cover = shares.cover[pixels[x]];
            if (cover == 0.0f) continue;
            const float text = shares.text[pixels[x]];
            for (std::uint32_t k = columns.begin[x]; k < columns.begin[x + 1]; ++k) {
                const Share& share = columns.shares[k];
                rowCover[share.target] += share.weight * cover;
                rowText[share.target] += share.weight * text;
                low = std::min(low, share.target);
                high = std::max(high, share.target);
            }
        }
        if (high < low) continue;
        for (std::uint32_t k = rows.begin[y]; k < rows.begin[y + 1]; ++k) {
            const Share& share = rows.shares[k];
            float* cover = sums->cover.data() + static_cast<std::size_t>(share.target) * sums->width;
            float* text = sums->text.data() + static_cast<std::size_t>(share.target) * sums->width;
            for (int x = low; x <= high; ++x) {
                cover[x] += share.weight * rowCover[x];
                text[x] += share.weight * rowText[x];
            }
        }
        std::fill(rowCover.begin() + low, rowCover.begin() + high + 1, 0.0f);
        std::fill(rowText.begin() + low, rowText.begin() + high + 1, 0.0f);
    }
}

std::uint8_t IndexOf(float cover, float text) {
    if (cover < HalfCover - CoverSlack) return DvdBackgroundIndex;
    const float place = text / cover;
    if (place >= TextFrom) return DvdTextIndex;
    if (place < EdgeBelow) return DvdEdgeIndex;
    return DvdAntialiasIndex;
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

// Scales and reduces one screen whose census is known.
std::optional<DvdPicture> ReduceScreen(const PgsDisplaySet& set, const Census& census, DvdFrame frame,
                                       TextRoles* roles) {
    const PgsComposition& composition = set.composition;
    if (frame.width <= 0 || frame.height <= 0 || !AnyVisible(census, set.colours)) return std::nullopt;
    std::vector<DvdArea> places;
    DvdArea area;
    for (const PgsShownObject& object : set.shown) {
        places.push_back(ScaleToDvd(object.x, object.y, object.width, object.height, composition.width,
                                    composition.height, frame));
        area = Union(area, places.back());
    }
    if (area.Empty()) return std::nullopt;

    const TextAndEdge colours = roles->Find(set, census);
    const EntryShares shares = SharesOf(set.colours, colours);
    Accumulator sums;
    sums.width = area.width;
    sums.height = area.height;
    sums.cover.assign(static_cast<std::size_t>(area.width) * area.height, 0.0f);
    sums.text.assign(sums.cover.size(), 0.0f);
    for (std::size_t i = 0; i < set.shown.size(); ++i) {
        if (!places[i].Empty()) AddObject(set.shown[i], composition, frame, area, shares, &sums);
    }

    DvdPicture picture;
    picture.pts = set.pts;
    picture.area = area;
    picture.indices.resize(sums.cover.size());
    for (std::size_t i = 0; i < sums.cover.size(); ++i) picture.indices[i] = IndexOf(sums.cover[i], sums.text[i]);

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
    return ReduceScreen(set, TakeCensus(set), frame, &roles);
}

DvdSubPictures ReduceForDvd(const PgsStream& stream, DvdFrame frame) {
    DvdSubPictures result;
    TextRoles roles;
    Census census{};  // of the screen on show: sets with the same picture share it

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
        std::optional<DvdPicture> picture = ReduceScreen(stream.sets[showing->strongest], census, frame, &roles);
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
            census = TakeCensus(set);
        }
        if (!AnyVisible(census, set.colours)) {
            close(set.pts);
            continue;
        }
        const std::uint64_t presence = Presence(census, set.colours);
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
