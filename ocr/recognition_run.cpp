// Worker threads, one engine each, over the pictures of a stream.
#include "ocr/recognition_run.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "ocr/progress_line.h"
#include "platform/ocr_engine.h"

namespace ostrel::ocr {
namespace {

// How often the waiting thread wakes to redraw the progress line while no worker ends.
constexpr std::chrono::milliseconds ProgressInterval{250};

// What the workers share.
struct RunState {
    const std::vector<PictureJob>* jobs = nullptr;
    std::vector<PictureText>* texts = nullptr;
    // Hands out job indices. Each fetch_add gives a distinct index, so each slot of texts is
    // written by only one thread.
    std::atomic<std::size_t> next{0};
    // Set by a worker whose engine could not start; the other workers stop when they fetch their
    // next index.
    std::atomic<bool> engineFailed{false};
    std::mutex mutex;
    std::condition_variable changed;
    std::size_t done = 0;      // guarded by mutex
    int workersLeft = 0;       // guarded by mutex
};

// Counts finished pictures and ending workers under the mutex, then wakes the waiting thread so
// progress and the end of the run are seen promptly.
void NoteDone(RunState* state, std::size_t pictures, bool workerEnds) {
    {
        std::lock_guard<std::mutex> lock(state->mutex);
        state->done += pictures;
        if (workerEnds) --state->workersLeft;
    }
    state->changed.notify_one();
}

void Work(RunState* state, const std::string& languages) {
    // Each worker loads its own engine. On failure it still reports that it ends, so workersLeft
    // reaches zero and the wait in RecognisePictures finishes.
    const platform::OcrEnginePtr engine = platform::CreateOcrEngine(languages);
    if (engine == nullptr) {
        state->engineFailed = true;
        NoteDone(state, 0, true);
        return;
    }
    for (;;) {
        const std::size_t i = state->next.fetch_add(1);
        // Indices past the end are fetched without harm; the worker just stops.
        if (i >= state->jobs->size() || state->engineFailed) break;
        const PictureJob& job = (*state->jobs)[i];
        (*state->texts)[i] = ReadShownPicture(engine.get(), *job.header, job.hints);
        NoteDone(state, 1, false);
    }
    NoteDone(state, 0, true);
}

}  // namespace

bool RecognisePictures(const std::vector<PictureJob>& jobs, const RecognitionSettings& settings,
                       std::vector<PictureText>* texts) {
    texts->assign(jobs.size(), PictureText{});
    if (jobs.empty()) return true;
    RunState state;
    state.jobs = &jobs;
    state.texts = texts;
    // Thread count is settings.threads, raised to at least 1 and cut to the number of jobs. For
    // example, 8 threads for 3 jobs gives 3 workers.
    const int threads = static_cast<int>(std::min<std::size_t>(std::max(settings.threads, 1), jobs.size()));
    state.workersLeft = threads;
    ProgressLine progress;
    StartProgress(&progress, jobs.size(), settings.showProgress);
    std::vector<std::thread> workers;
    for (int i = 0; i < threads; ++i) workers.emplace_back(Work, &state, settings.languages);
    {
        std::unique_lock<std::mutex> lock(state.mutex);
        while (state.workersLeft > 0) {
            // Wakes at each interval or when the last worker ends. The count is copied under the
            // lock, and the line is drawn with it unlocked so printing never holds up workers
            // reporting.
            state.changed.wait_for(lock, ProgressInterval, [&state] { return state.workersLeft == 0; });
            const std::size_t done = state.done;
            lock.unlock();
            ShowProgress(&progress, done);
            lock.lock();
        }
    }
    // Every worker has reported ending by now; join waits for their threads to return.
    for (std::thread& worker : workers) worker.join();
    EndProgress(&progress);
    // False when any engine failed to start; some texts then stay empty.
    return !state.engineFailed;
}

}  // namespace ostrel::ocr
