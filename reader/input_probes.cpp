// SPDX-License-Identifier: GPL-3.0-or-later
// The table of input kinds, and the one look at a path that picks its row.
#include "reader/input_probes.h"

#include <limits>

#include "reader/bluray_reading.h"
#include "reader/disc_files.h"
#include "reader/disc_reading.h"
#include "reader/pgs_reading.h"
#include "reader/sup_reading.h"
#include "reader/video_file_reading.h"
#include "reader/vobsub_reading.h"

namespace ostrel {
namespace {

constexpr std::int32_t FromStart = 0;  // SeekDataFile's origin

std::string Quoted(const std::string& path) { return "\"" + path + "\""; }

// The last row's test, so a path that no other row takes still finds a row when not listing.
bool Anything(const InputProbe&) { return true; }

// The order matters: rows tried by path come before any file is opened; among file rows, Unopened
// and Empty come first, so the probes after them only see files that opened and hold bytes; and a
// file that both the video and lone-VOB probes accept is read as a video file, not refused.
const InputKindRow Rows[] = {
    // Before the DVD row, which takes every ".iso": a Blu-ray image is one by its contents.
    {InputKind::BluRayDisc, true, IsBluRayInputProbe, &BluRayReading, nullptr},
    {InputKind::DvdDisc, true, IsDiscInputProbe, &DiscReading, nullptr},
    {InputKind::Unopened, false, [](const InputProbe& probe) { return !probe.opened; }, nullptr,
     [](const std::string& path) { return "cannot open " + Quoted(path); }},
    {InputKind::Empty, false, [](const InputProbe& probe) { return probe.content == FileKind::Empty; }, nullptr,
     [](const std::string& path) { return Quoted(path) + " is empty: it holds no subtitles"; }},
    {InputKind::DvdIfo, false, IsDvdIfoProbe, nullptr, DiscFileRefusal},
    {InputKind::VideoFile, false, IsVideoFileProbe, &VideoFileReading, nullptr},
    {InputKind::DvdVob, false, IsLoneDvdVobProbe, nullptr, DiscFileRefusal},
    {InputKind::VobSubPacks, false, [](const InputProbe& probe) { return probe.content == FileKind::VobSubPacks; },
     nullptr, [](const std::string& path) { return Quoted(path) + " is a VobSub .sub: give its .idx"; }},
    {InputKind::VobSubIndex, false, IsVobSubIndexProbe, &VobSubReading, nullptr},
    {InputKind::PngPicture, false, [](const InputProbe& probe) { return probe.content == FileKind::PngPicture; },
     nullptr, [](const std::string& path) { return Quoted(path) + " is a PNG picture, not a subtitle stream"; }},
    {InputKind::Text, false, [](const InputProbe& probe) { return probe.content == FileKind::Text; }, nullptr,
     [](const std::string& path) { return Quoted(path) + " is plain text, not a subtitle stream"; }},
    {InputKind::DvdSup, false, IsDvdSupProbe, &SupReading, nullptr},
    {InputKind::PgsSup, false, IsPgsSupProbe, &PgsSupReading, nullptr},
    {InputKind::BmpPicture, false, [](const InputProbe& probe) { return probe.content == FileKind::BmpPicture; },
     nullptr, [](const std::string& path) { return Quoted(path) + " is a BMP picture, not a subtitle stream"; }},
    {InputKind::Other, false, Anything, nullptr,
     [](const std::string& path) {
         return Quoted(path) + " is not a subtitle stream: it does not begin with a block (\"SP\")";
     }},
};

// Opens the file and reads its first bytes.
void OpenProbedFile(InputProbe* probe) {
    probe->file = std::make_unique<DataFile>();
    // A file that fails to open is dropped, so ReadProbedFile sees none and the Unopened row
    // recognises the path.
    probe->opened = OpenDataFile(probe->file.get(), probe->path.c_str(), OfRead) == DataFileStatus::Ok;
    if (!probe->opened) {
        probe->file.reset();
        return;
    }
    probe->head.resize(FileKindHeadBytes);
    // Shrinks the head to the bytes actually read, so a short file gives a short head instead of
    // zero padding.
    probe->head.resize(ReadBytes(probe->file.get(), probe->head.data(), FileKindHeadBytes));
    // Rewinds so that the reading that takes the file starts at its first byte.
    SeekDataFile(probe->file.get(), 0, FromStart);
    probe->content = KindOfContent(probe->head);
}

}  // namespace

std::span<const InputKindRow> InputKindTable() { return Rows; }

const InputKindRow* ProbeInput(const std::string& path, bool list, InputProbe* probe) {
    probe->path = path;
    for (const InputKindRow& row : Rows)
        if (row.byPath && row.recognise(*probe)) return &row;
    OpenProbedFile(probe);
    for (const InputKindRow& row : Rows) {
        if (row.byPath || !row.recognise(*probe)) continue;
        // When listing, a kind that is refused or read as one part gives null: it has nothing to
        // list.
        if (list && (row.reading == nullptr || row.reading->parts == nullptr)) return nullptr;
        return &row;
    }
    return list ? nullptr : &Rows[std::size(Rows) - 1];
}

bool ReadProbedFile(InputProbe* probe, std::vector<std::uint8_t>* bytes) {
    if (probe->file == nullptr) return false;
    const std::int64_t size = DataFileSize(probe->file.get());
    // A negative size (an error) or one beyond 32 bits fails, since ReadBytes takes a 32-bit
    // count.
    bool read = size >= 0 && size <= std::numeric_limits<std::uint32_t>::max();
    if (read) {
        bytes->resize(static_cast<std::size_t>(size));
        SeekDataFile(probe->file.get(), 0, FromStart);
        // A short read counts as a failure.
        read = ReadBytes(probe->file.get(), bytes->data(), static_cast<std::uint32_t>(size)) == size;
    }
    // The file is released either way, so after this the probe holds no file and a second call
    // gives false.
    probe->file.reset();
    return read;
}

}  // namespace ostrel
