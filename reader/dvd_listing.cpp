// SPDX-License-Identifier: GPL-3.0-or-later
// The listing of a disc's titles and subtitle streams.
#include "reader/dvd_listing.h"

#include <cstdio>

#include "supkit/frame_time.h"

namespace ostrel {
namespace {

using platform::DvdTitle;

// Only a count of 1 takes the singular: "1 chapter", "0 chapters".
std::string Plural(std::size_t count, const char* one, const char* many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

// Looks a stream up by title number and logical stream number; null when that title was not read,
// and the stream's line then carries no counts.
const DvdUnitStream* ReadStream(std::span<const DvdTitleUnits> read, int title, int stream) {
    for (const DvdTitleUnits& units : read) {
        if (units.title != title) continue;
        for (const DvdUnitStream& candidate : units.streams)
            if (candidate.number == stream) return &candidate;
    }
    return nullptr;
}

std::string TitleLine(const DvdTitle& title, bool main) {
    std::string line = "Title " + std::to_string(title.number) + ": ";
    // An unreadable title gets only this line; DvdListingText skips its streams.
    if (!title.readable) return line + "cannot be read\n";
    line += DvdLengthText(title.length) + ", " + Plural(title.chapters.size(), "chapter", "chapters") + ", " +
            Plural(static_cast<std::size_t>(title.angles), "angle", "angles") + ", " +
            (title.aspect == platform::DvdAspect::Wide ? "16:9" : "4:3") + ", " + std::to_string(title.frameWidth) +
            "x" + std::to_string(title.frameHeight) + ", " + Plural(title.subtitles.size(), "subtitle stream", "subtitle streams");
    if (main) line += " (main title)";
    return line + "\n";
}

std::string StreamLine(const DvdTitle& title, const platform::DvdSubtitleStream& stream,
                       std::span<const DvdTitleUnits> read) {
    // Logical stream numbers count from 0, so stream 0 is listed as "Subtitle 1".
    std::string line = "  Subtitle " + std::to_string(stream.number + 1) + ": " +
                       (stream.language.empty() ? std::string("no language") : stream.language) + ", " +
                       platform::DvdSubtitleUseName(stream.languageExtension) + ", stream 0x";
    char id[8];
    // The id shown is 0x20 plus the physical stream for the title's picture shape, e.g. physical 1
    // shows as "0x21".
    std::snprintf(id, sizeof id, "%02X", 0x20 + DvdPhysicalStreamFor(stream, title.aspect));
    line += id;
    if (const DvdUnitStream* units = ReadStream(read, title.number, stream.number))
        line += ", " + Plural(units->units.size(), "unit", "units") + ", " + std::to_string(units->forcedShows) + " forced";
    return line + "\n";
}

}  // namespace

int DvdMainTitle(const platform::DvdDiscInfo& disc) {
    const DvdTitle* main = nullptr;
    for (const DvdTitle& title : disc.titles)
        if (title.readable && (main == nullptr || title.length > main->length)) main = &title;
    return main == nullptr ? 0 : main->number;
}

std::string DvdListingText(const platform::DvdDiscInfo& disc, std::span<const DvdTitleUnits> read) {
    std::string text = "Disc \"" + disc.path + "\"";
    if (!disc.volumeLabel.empty()) text += " (" + disc.volumeLabel + ")";
    text += ": " + Plural(disc.titles.size(), "title", "titles") + "\n";
    const int main = DvdMainTitle(disc);
    for (const DvdTitle& title : disc.titles) {
        text += TitleLine(title, title.number == main);
        if (!title.readable) continue;
        for (const platform::DvdSubtitleStream& stream : title.subtitles) text += StreamLine(title, stream, read);
    }
    return text;
}

// Hours are not limited to two digits: 3723456 milliseconds give "1:02:03.456".
std::string DvdLengthText(std::uint32_t ticks) {
    const auto milliseconds = static_cast<std::uint32_t>(TruncatedMillisecondsFromTicks(ticks));
    char text[32];
    std::snprintf(text, sizeof text, "%u:%02u:%02u.%03u", milliseconds / 3600000, milliseconds / 60000 % 60,
                  milliseconds / 1000 % 60, milliseconds % 1000);
    return text;
}

}  // namespace ostrel
