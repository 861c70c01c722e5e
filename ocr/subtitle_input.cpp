// Sub-picture streams from ".sup" files.
#include "ocr/subtitle_input.h"

#include "frontend/path_text.h"
#include "reader/reader_input.h"
#include "supkit/data_file.h"

namespace ostrel::ocr {
namespace {

constexpr std::int32_t SeekFromCurrent = 1;

std::string Quoted(const std::string& path) { return "\"" + path + "\""; }

}  // namespace

InputStreams ReadSupInput(const std::string& path) {
    InputStreams input;
    DataFile file;
    if (!OpenSupInput(&file, path)) return input;
    input.opened = true;
    UnitStream stream;
    stream.outputStem = path;
    ChangeExtension(&stream.outputStem, "");
    SubtitleBlock block;
    bool truncated = false;
    while (ReadSubtitleBlock(&file, &block, nullptr, nullptr, &truncated) == 1) {
        stream.blocks.push_back(std::move(block));
        block = SubtitleBlock{};
        if (truncated) {
            input.problems.push_back("block " + std::to_string(stream.blocks.size()) + " is cut short in " +
                                     Quoted(path));
        }
    }
    const std::int64_t position = SeekDataFile(&file, 0, SeekFromCurrent);
    if (!truncated && position >= 0 && position < DataFileSize(&file)) {
        input.problems.push_back(stream.blocks.empty()
                                     ? "no sub-picture block at the start of " + Quoted(path)
                                     : "foreign bytes after block " + std::to_string(stream.blocks.size()) + " in " +
                                           Quoted(path));
    }
    CloseDataFile(&file);
    input.streams.push_back(std::move(stream));
    return input;
}

}  // namespace ostrel::ocr
