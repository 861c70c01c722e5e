// Sub-picture streams of ".sup" files and VobSub indexes.
#include "ocr/subtitle_input.h"

#include "frontend/path_text.h"
#include "reader/subtitle_input.h"

namespace ostrel::ocr {

// Opens the path as a ".sup" file or a VobSub index and turns each input stream into a UnitStream
// holding every block read from it; when opening fails, the result is empty with opened left
// false.
InputStreams ReadInputStreams(const std::string& path, FileOutcome* outcome) {
    InputStreams streams;
    SubtitleInput input;
    if (!OpenSubtitleInput(path, &input, outcome)) return streams;
    streams.opened = true;
    streams.files.push_back(path);
    // A VobSub input lists its sub file too, so both paths count among the files read.
    if (input.isVobSub) streams.files.push_back(input.subPath);
    for (std::size_t s = 0; s < input.streams.size(); ++s) {
        const InputStream& source = input.streams[s];
        UnitStream stream;
        stream.outputStem = StreamOutputPath(source, "");
        stream.name = "\"" + path + "\"";
        // Only VobSub indexes give a language id, palette and frame height; a ".sup" stream keeps
        // an empty id, no palette and height 0, which means unknown.
        if (input.isVobSub) {
            stream.name += " stream " + source.id + " (index " + std::to_string(source.index) + ")";
            stream.languageId = source.id;
            if (input.index.hasPalette) stream.palette = input.index.palette;
            stream.frameHeight = input.index.height;
        }
        InputUnit unit;
        SubtitleBlock block;
        while (ReadInputUnit(&input, s, &unit, &block)) {
            stream.blocks.push_back(std::move(block));
            // The moved-from block is reset, so nothing of the last read carries into the next
            // one.
            block = SubtitleBlock{};
        }
        streams.streams.push_back(std::move(stream));
    }
    return streams;
}

}  // namespace ostrel::ocr
