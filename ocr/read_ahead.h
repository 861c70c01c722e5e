// SPDX-License-Identifier: GPL-3.0-or-later
// Reading on past a stream's evidence pictures while its language is still
// being chosen. A thread that has no candidate language left to try reads
// the pictures that follow with the language that leads so far (the surest
// of the candidates done, else the first); when the lead changes, what it
// read is dropped. When the language read with is the one chosen, its
// readings are kept and the stream reads on after them. An engine reads
// each picture as if it were its first, so a kept reading is the one the
// stream's own reading would have made.
#pragma once

#include <cstddef>
#include <functional>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "ocr/engine_threads.h"
#include "ocr/picture_record.h"
#include "platform/ocr_engine.h"

namespace ostrel::ocr {

class ReadAhead {
public:
    // Reads `picture` with an engine of `languages`.
    using ReadStep =
        std::function<void(platform::OcrEngine* engine, const std::string& languages, PictureRecord* picture)>;

    // `pictures`: those after the evidence pictures, in stream order, left
    // as they are; `candidates`: the languages tried on the evidence.
    ReadAhead(std::span<const PictureRecord> pictures, std::vector<std::string> candidates, ReadStep read);

    // Notes how surely candidate `index` read the evidence pictures (the
    // mean confidence of its words).
    void NoteScore(std::size_t index, double confidence);

    // Reads the next picture with the leading language's engine, taken from
    // `engines` and handed back. False when no picture is left, or the
    // engine cannot start.
    bool ReadNext(EngineShelf* engines);

    // The readings of the first pictures, without a gap, when they were made
    // with `chosen`; none when they were made with another language.
    std::vector<PictureRecord> TakeReadings(const std::string& chosen);

private:
    std::string Leader() const;  // with mutex_ held

    std::span<const PictureRecord> pictures_;
    std::vector<std::string> candidates_;
    ReadStep read_;
    std::mutex mutex_;
    std::vector<std::optional<double>> scores_;           // guarded by mutex_; per candidate, once done
    std::string language_;                                // guarded by mutex_; what readings_ are made with
    std::size_t round_ = 0;                               // guarded by mutex_; counts changes of language_
    std::size_t next_ = 0;                                // guarded by mutex_; the next picture to take
    std::vector<std::optional<PictureRecord>> readings_;  // guarded by mutex_; per picture, once read
};

}  // namespace ostrel::ocr
