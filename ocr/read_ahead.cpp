// SPDX-License-Identifier: GPL-3.0-or-later
// Reading ahead with the leading language while the evidence is read.
#include "ocr/read_ahead.h"

#include <utility>

#include "ocr/language_choice.h"

namespace ostrel::ocr {

// scores_ gets one empty slot per candidate, so a NoteScore index matches the candidate's position
// in candidates_.
ReadAhead::ReadAhead(std::span<const PictureRecord> pictures, std::vector<std::string> candidates, ReadStep read)
    : pictures_(pictures), candidates_(std::move(candidates)), read_(std::move(read)), scores_(candidates_.size()) {}

void ReadAhead::NoteScore(std::size_t index, double confidence) {
    const std::lock_guard<std::mutex> lock(mutex_);
    // An index past the candidates is ignored.
    if (index < scores_.size()) scores_[index] = confidence;
}

// Returns the surest of the candidates scored so far via SurestLanguage. With none scored it
// returns the first candidate, and with no candidates the empty string, which makes ReadNext stop.
std::string ReadAhead::Leader() const {
    std::vector<LanguageScore> done;
    for (std::size_t c = 0; c < scores_.size(); ++c) {
        if (scores_[c]) done.push_back({candidates_[c], *scores_[c]});
    }
    if (!done.empty()) return done[SurestLanguage(done)].code;
    return candidates_.empty() ? std::string() : candidates_.front();
}

bool ReadAhead::ReadNext(EngineShelf* engines) {
    std::string language;
    std::size_t index = 0;
    std::size_t round = 0;
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        std::string leader = Leader();
        if (leader.empty()) return false;
        // A new leader starts a new round: reading restarts at the first picture and every earlier
        // reading is dropped.
        if (leader != language_) {
            language_ = std::move(leader);
            ++round_;
            next_ = 0;
            readings_.assign(pictures_.size(), std::nullopt);
        }
        if (next_ >= pictures_.size()) return false;
        index = next_++;
        round = round_;
        language = language_;
    }
    // The engine is taken and the reading done outside the lock, so other threads can claim
    // pictures meanwhile.
    platform::OcrEnginePtr engine = engines->Take(language);
    if (engine == nullptr) return false;
    PictureRecord picture = pictures_[index];
    read_(engine.get(), language, &picture);
    engines->HandBack(language, std::move(engine));
    const std::lock_guard<std::mutex> lock(mutex_);
    // A reading started in an older round belongs to a language that lost the lead; the round
    // captured under the lock tells it apart, and it is discarded.
    if (round == round_) readings_[index] = std::move(picture);
    return true;
}

std::vector<PictureRecord> ReadAhead::TakeReadings(const std::string& chosen) {
    const std::lock_guard<std::mutex> lock(mutex_);
    std::vector<PictureRecord> kept;
    if (chosen != language_) return kept;
    for (std::optional<PictureRecord>& reading : readings_) {
        // Stops at the first picture not yet read, so the kept readings are a prefix without a
        // gap. For example, with pictures 0, 1 and 3 read, only 0 and 1 are kept.
        if (!reading) break;
        kept.push_back(std::move(*reading));
    }
    readings_.clear();
    return kept;
}

}  // namespace ostrel::ocr
