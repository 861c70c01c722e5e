// SPDX-License-Identifier: GPL-3.0-or-later
// Scratch files and checks for the fuzz targets.
#include "fuzz/fuzz_support.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <system_error>

#include "frontend/output_gate.h"
#include "supkit/bitmap_layout.h"
#include "supkit/rle_codec.h"
#include "supkit/sub_picture_unit.h"

namespace ostrel::fuzz {
namespace {

namespace fs = std::filesystem;

constexpr char MemoryFolder[] = "/dev/shm";
// 2^16 is 65536 pixels, so a 256 x 256 rectangle is small and a 257 x 256 one is not.
constexpr std::int64_t MaxSmallPicturePixels = 1 << 16;

// A new folder under the memory file system, else under the temporary folder.
fs::path MakeScratchFolder() {
    // The random suffix keeps separate fuzz processes from landing in one folder.
    const std::string name = "ostrel-fuzz-" + std::to_string(std::random_device{}());
    std::error_code error;
    // The memory folder is tried first, then the temporary folder; create_directories returns
    // false when the folder already exists, so an existing folder of that name is passed over too.
    for (const fs::path& base : {fs::path(MemoryFolder), fs::temp_directory_path(error)}) {
        if (fs::create_directories(base / name, error)) return base / name;
    }
    // When neither place works, the bare name is returned as a relative path and is not created
    // here.
    return fs::path(name);
}

// A unit opens with a big-endian size word, and its first sequence's offset word follows at byte
// 2.
constexpr std::size_t SizeWordBytes = 2;
constexpr std::size_t NextOffsetAt = 2;  // a sequence's next-sequence offset, after its delay word

// Bytes past the unit's end count as zero, so a one-byte unit {0x12} reads 0x1200 at 0.
std::uint16_t WordAt(Input unit, std::size_t at) {
    const auto byte = [&](std::size_t i) -> unsigned { return i < unit.size() ? unit[i] : 0; };
    return static_cast<std::uint16_t>(byte(at) << 8 | byte(at + 1));
}

// The most command bytes parsing `unit` reads: the sequences are chained as
// the parser follows them (while the offsets grow, MaxControlHeaders at most),
// each read from its offset to the end of the unit.
std::size_t MostCommandReads(Input unit) {
    // Example: a 100-byte unit whose first offset is 20, whose sequence at 20 points to 60, and
    // whose sequence at 60 points to 60 again gives 80 + 40 = 120 reads.
    std::size_t reads = 0;
    std::uint16_t offset = WordAt(unit, SizeWordBytes);
    for (int count = 1;; ++count) {
        // An offset at or past the end adds nothing, and the zero it reads as its next offset ends
        // the chain.
        if (offset < unit.size()) reads += unit.size() - offset;
        const std::uint16_t next = WordAt(unit, std::size_t{offset} + NextOffsetAt);
        // Requiring a strictly larger next offset ends the loop on self-links and back-links, and
        // the count caps a long forward chain.
        if (next <= offset || count == MaxControlHeaders) return reads;
        offset = next;
    }
}

// The bytes a parsed block holds in copies of its unit.
std::size_t HeldBytes(const SubtitleBlock& block) {
    // Only the used headers are counted; both fields' code and the colour/contrast data count as
    // held copies.
    std::size_t held = 0;
    for (std::size_t i = 0; i < UsedHeaderCount(block); ++i) {
        const ControlHeader& header = block.headers[i];
        held += header.fields[0].bytes.size() + header.fields[1].bytes.size() + header.colContrast.bytes.size();
    }
    return held;
}

// Both marker bytes must lie inside the input, so a single trailing byte never starts a block.
bool MarkerAt(Input bytes, std::size_t at) {
    return at + SizeWordBytes <= bytes.size() && (bytes[at] << 8 | bytes[at + 1]) == BlockMarker;
}

// Runs at exit through the atexit registration in ScratchFolder; errors are ignored so nothing is
// thrown there.
void RemoveScratchFolder() {
    std::error_code ignored;
    fs::remove_all(ScratchFolder(), ignored);
}

}  // namespace

const fs::path& ScratchFolder() {
    // The static is made once, on the first call, and the cleanup is registered in that same step.
    static const fs::path folder = [] {
        fs::path made = MakeScratchFolder();
        std::atexit(RemoveScratchFolder);
        return made;
    }();
    return folder;
}

fs::path WriteScratchFile(const char* name, Input bytes) {
    const fs::path path = ScratchFolder() / name;
    // Truncation makes a reused name replace the old contents; a failed open or write is not
    // reported and the path is returned anyway.
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return path;
}

void ClearScratchFolder() {
    std::error_code ignored;
    // When the folder cannot be listed, the error form yields an empty range and nothing is
    // removed.
    for (const fs::directory_entry& entry : fs::directory_iterator(ScratchFolder(), ignored))
        fs::remove_all(entry.path(), ignored);
}

void SilenceStandardOutput() {
    // When /dev/null cannot be opened, standard output is closed instead.
    if (std::freopen("/dev/null", "w", stdout) == nullptr) std::fclose(stdout);
}

bool UnitBudget::TakeParse(Input unit) {
    // A spent copy budget refuses every later parse: a block holding exactly the 65536 bytes left
    // still fits, but it leaves copies at 0 and stops the next block.
    const std::size_t wanted = MostCommandReads(unit);
    if (copies == 0 || wanted > reads) return false;
    reads -= wanted;
    return true;
}

bool UnitBudget::TakeCopies(const SubtitleBlock& block) {
    const std::size_t held = HeldBytes(block);
    const bool fits = held <= copies;
    // min keeps copies from wrapping below zero when the block holds more than is left.
    copies -= std::min(copies, held);
    return fits;
}

bool UnitBudget::TakePicture(const ControlHeader& header) {
    // Width is taken as BitmapStride of the decoded side, so width times height counts bytes of
    // the decoded buffer.
    const auto width = static_cast<std::size_t>(BitmapStride(DecodedSide(header.rect.left, header.rect.right)));
    const auto height = static_cast<std::size_t>(DecodedSide(header.rect.top, header.rect.bottom));
    const std::size_t codeBytes = header.fields[0].bytes.size() + header.fields[1].bytes.size();
    // Both limits are checked before either is taken, so a refused picture leaves the budget
    // unchanged.
    if (width * height > pixels || codeBytes > code) return false;
    pixels -= width * height;
    code -= codeBytes;
    return true;
}

std::vector<SupBlockPlace> FrameSupBlocks(Input bytes) {
    std::vector<SupBlockPlace> blocks;
    std::size_t at = 0;
    while (MarkerAt(bytes, at)) {
        // The clamp turns a head cut off by the input's end into an empty unit.
        const std::size_t unitStart = std::min(at + BlockHeadSize, bytes.size());
        Input unit = bytes.subspan(unitStart);
        const std::size_t unitSize = unit.size() >= SizeWordBytes ? (unit[0] << 8 | unit[1]) : 0;
        // The kept unit is at least its two size-word bytes and never runs past the input; the
        // next marker is still sought at unitStart plus the declared size.
        unit = unit.first(std::min(unit.size(), std::max(unitSize, SizeWordBytes)));
        blocks.push_back(SupBlockPlace{at, unit});
        at = unitStart + unitSize;
    }
    return blocks;
}

Input BoundedSupInput(Input bytes, std::size_t maxBlocks) {
    const std::vector<SupBlockPlace> blocks = FrameSupBlocks(bytes);
    UnitBudget budget;
    SubtitleBlock block;
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        // The maxBlocks check comes first, so block number maxBlocks is cut even when the budget
        // would allow it; the cut falls at its marker, so every earlier block stays whole.
        if (i == maxBlocks || !budget.TakeParse(blocks[i].unit)) return bytes.first(blocks[i].start);
        ParseSubPictureUnit(blocks[i].unit, &block);
        // Only the first header's picture is charged against the pixel and code budgets.
        if (!budget.TakeCopies(block) || !budget.TakePicture(block.headers.front()))
            return bytes.first(blocks[i].start);
    }
    return bytes;
}

bool FailsOnlyWithoutSubtitles(const FileOutcome& outcome) {
    // Outcomes other than Failed always pass; a failed one passes when any problem ends with one
    // of the two phrases.
    if (outcome.status != FileStatus::Failed) return true;
    return std::any_of(outcome.problems.begin(), outcome.problems.end(), [](const std::string& problem) {
        return problem.ends_with(" holds no subtitles") || problem.ends_with(" holds no subtitle stream");
    });
}

void RunOnSupFile(Input bytes, std::size_t maxBlocks, FileHandler handler, const OptionList& options) {
    // The fixed name means each input overwrites the last; the clearing below runs only when
    // Require did not abort.
    const fs::path input = WriteScratchFile("in.sup", BoundedSupInput(bytes, maxBlocks));
    const FileOutcome outcome = RunFileHandler(handler, options, input);
    Require(FailsOnlyWithoutSubtitles(outcome), "a reading program fails a file only when it holds no subtitles");
    ClearScratchFolder();
}

bool IsSmallPicture(const DisplayRect& rect) {
    // The 64-bit sums keep right - left + 1 from overflowing the rectangle's own type; an inverted
    // side gives a width or height of zero or less.
    const std::int64_t width = std::int64_t{rect.right} - rect.left + 1;
    const std::int64_t height = std::int64_t{rect.bottom} - rect.top + 1;
    return width * height <= MaxSmallPicturePixels;
}

void Require(bool holds, const char* what) {
    if (holds) return;
    std::fprintf(stderr, "property failed: %s\n", what);
    std::abort();
}

}  // namespace ostrel::fuzz
