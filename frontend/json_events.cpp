// SPDX-License-Identifier: GPL-3.0-or-later
// The run's events written as JSON Lines with nlohmann-json.
#include "frontend/json_events.h"

#include <algorithm>
#include <vector>

#include <nlohmann/json.hpp>

namespace ostrel {
namespace {

using Json = nlohmann::ordered_json;

// Used as 100 × 10 and then divided by 10, so the percent is cut down (not rounded) to one
// decimal: 1 of 3 pictures gives 333.33…, cut to 333, then 33.3.
constexpr double WholePercent = 100.0;

// Invalid UTF-8 in a path or message is replaced, never a reason to fail.
void PrintLine(std::FILE* stream, const Json& event) {
    // With no stream, the event is dropped without any error.
    if (stream == nullptr) return;
    // An indent of -1 gives compact text with no line breaks inside, and ensure_ascii false keeps
    // non-ASCII text as UTF-8. The added newline ends the object's one line.
    const std::string text = event.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
    std::fwrite(text.data(), 1, text.size(), stream);
    // Flushed after each event so that a process reading the stream sees every line as soon as it
    // is written.
    std::fflush(stream);
}

// An empty text counts as unknown and becomes null, never "".
Json TextOrNull(const std::string& text) { return text.empty() ? Json(nullptr) : Json(text); }

template <typename Number>
Json NumberOrNull(const std::optional<Number>& value) {
    return value ? Json(*value) : Json(nullptr);
}

// ordered_json keeps fields in insertion order, so "event" and then "input" lead every object
// except "run", which has no input.
Json Event(const char* name, const std::string& input) {
    Json event;
    event["event"] = name;
    event["input"] = TextOrNull(input);
    return event;
}

Json TrackObject(const TrackReport& track) {
    Json object;
    object["track"] = track.number;
    object["language"] = TextOrNull(track.language);
    // Flags go out as an array, which may be empty; they are never null.
    object["flags"] = track.flags;
    object["ocr_language"] = TextOrNull(track.ocrLanguage);
    object["ocr_evidence"] = TextOrNull(track.ocrEvidence);
    object["entries"] = NumberOrNull(track.entries);
    object["doubtful_entries"] = NumberOrNull(track.doubtful);
    return object;
}

// The sum of a count over the tracks that have it; null when none has.
Json TrackSum(const InputReport& report, std::optional<std::size_t> TrackReport::*count) {
    // The optional stays empty until a track has the count. A track whose count is 0 still counts,
    // because the test is on the optional, not its value. For example, counts of 5, none and 3
    // give 8, while no counts at all give null.
    std::optional<std::size_t> sum;
    for (const TrackReport& track : report.tracks) {
        if (track.*count) sum = sum.value_or(0) + *(track.*count);
    }
    return NumberOrNull(sum);
}

// The OCR languages of the tracks, each once, joined by ", "; and the
// evidence of each track, joined by "; ".
std::string JoinedLanguages(const InputReport& report) {
    std::vector<std::string> seen;
    std::string joined;
    for (const TrackReport& track : report.tracks) {
        // Languages are kept in first-seen order without repeats: "eng", "deu", "eng" gives "eng,
        // deu".
        if (track.ocrLanguage.empty() || std::find(seen.begin(), seen.end(), track.ocrLanguage) != seen.end()) continue;
        seen.push_back(track.ocrLanguage);
        joined += (joined.empty() ? "" : ", ") + track.ocrLanguage;
    }
    return joined;
}

std::string JoinedEvidence(const InputReport& report) {
    std::string joined;
    for (const TrackReport& track : report.tracks) {
        // Unlike the languages, evidence is not deduplicated: each track's evidence appears, even
        // if it is the same text.
        if (track.ocrEvidence.empty()) continue;
        joined += (joined.empty() ? "" : "; ") + track.ocrEvidence;
    }
    return joined;
}

}  // namespace

const char* InputStatusName(InputStatus status) {
    switch (status) {
    case InputStatus::Written: return "written";
    case InputStatus::Skipped: return "skipped";
    case InputStatus::Nothing: return "nothing";
    case InputStatus::Problem: return "problem";
    case InputStatus::Failed: return "failed";
    }
    // Reached only by a value outside the enumerators, which is named as failed.
    return "failed";
}

// The checks run in order of precedence: Failed, Problem, Skipped, Nothing, Written. An input that
// was skipped but also noted a problem therefore counts as Problem.
InputStatus StatusOfOutcome(const FileOutcome& outcome) {
    if (outcome.status == FileStatus::Failed) return InputStatus::Failed;
    if (outcome.status == FileStatus::Problem) return InputStatus::Problem;
    if (outcome.report.skipped) return InputStatus::Skipped;
    if (outcome.report.nothingToRead) return InputStatus::Nothing;
    return InputStatus::Written;
}

void PrintProgressEvent(std::FILE* stream, const std::string& input, std::size_t inputsDone, std::size_t inputsTotal,
                        std::size_t picturesDone, std::size_t picturesTotal) {
    Json event = Event("progress", input);
    event["inputs_done"] = inputsDone;
    event["inputs_total"] = inputsTotal;
    event["pictures_done"] = picturesDone;
    // A total of 0 makes both the total and the percent null, and it also keeps the division below
    // from running with 0.
    event["pictures_total"] = picturesTotal == 0 ? Json(nullptr) : Json(picturesTotal);
    event["percent"] = picturesTotal == 0 ? Json(nullptr)
                                          : Json(static_cast<double>(static_cast<long long>(
                                                     WholePercent * 10 * static_cast<double>(picturesDone) /
                                                     static_cast<double>(picturesTotal))) /
                                                 10);
    PrintLine(stream, event);
}

void PrintOutputEvent(std::FILE* stream, const std::string& input, const std::string& output) {
    Json event = Event("output", input);
    event["output"] = output;
    PrintLine(stream, event);
}

void PrintProblemEvent(std::FILE* stream, const std::string& input, int track, const std::string& message) {
    Json event = Event("problem", input);
    // A track of 0 or below is null.
    event["track"] = track > 0 ? Json(track) : Json(nullptr);
    event["message"] = message;
    PrintLine(stream, event);
}

void PrintNoteEvent(std::FILE* stream, const std::string& input, const std::string& message) {
    Json event = Event("note", input);
    event["message"] = message;
    PrintLine(stream, event);
}

void PrintSummaryEvent(std::FILE* stream, const std::string& input, const FileOutcome& outcome) {
    const InputReport& report = outcome.report;
    Json event = Event("summary", input);
    event["kind"] = TextOrNull(report.kind);
    // The array is set first, so an input without tracks gives [] rather than null.
    event["tracks"] = Json::array();
    for (const TrackReport& track : report.tracks) event["tracks"].push_back(TrackObject(track));
    event["ocr_language"] = TextOrNull(JoinedLanguages(report));
    event["ocr_evidence"] = TextOrNull(JoinedEvidence(report));
    event["entries"] = TrackSum(report, &TrackReport::entries);
    event["doubtful_entries"] = TrackSum(report, &TrackReport::doubtful);
    event["outputs"] = report.outputs;
    event["problems"] = outcome.problems;
    event["notes"] = outcome.notes;
    event["status"] = InputStatusName(StatusOfOutcome(outcome));
    PrintLine(stream, event);
}

void PrintRunEvent(std::FILE* stream, const RunTotals& totals) {
    Json event;
    event["event"] = "run";
    event["inputs"] = totals.inputs;
    // This list sets the order of the fields. byStatus is read by each enumerator's integer value,
    // so its five slots follow the order of InputStatus.
    for (InputStatus status : {InputStatus::Written, InputStatus::Skipped, InputStatus::Nothing, InputStatus::Problem,
                               InputStatus::Failed})
        event[InputStatusName(status)] = totals.byStatus[static_cast<int>(status)];
    event["exit_status"] = totals.exitStatus;
    PrintLine(stream, event);
}

}  // namespace ostrel
