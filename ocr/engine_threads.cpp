// SPDX-License-Identifier: GPL-3.0-or-later
// Worker threads, one engine each, over the pictures of a stream.
#include "ocr/engine_threads.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "frontend/run_progress.h"
#include "ocr/progress_line.h"

namespace ostrel::ocr {
namespace {

constexpr std::chrono::milliseconds ProgressInterval{250};

// The pictures not yet taken, and the count of those done.
struct PictureQueue {
    std::size_t count = 0;
    std::atomic<std::size_t> next{0};
    std::mutex mutex;
    std::condition_variable changed;
    std::size_t done = 0;   // guarded by mutex
    int workersLeft = 0;    // guarded by mutex

    // The next picture to take; false when none is left.
    bool Take(std::size_t* index) {
        *index = next.fetch_add(1);
        return *index < count;
    }
    // Leaves no picture to take, so that the other workers stop after the one
    // they hold.
    void Close() { next = count; }
    void NoteDone(std::size_t pictures, bool workerEnds) {
        {
            std::lock_guard<std::mutex> lock(mutex);
            done += pictures;
            if (workerEnds) --workersLeft;
        }
        changed.notify_one();
    }
};

// One worker: an engine of its own while it works, then pictures until none
// is left.
ThreadedRunResult Work(PictureQueue* queue, const std::string& languages, const PictureStep& step,
                       EngineShelf* engines) {
    platform::OcrEnginePtr engine = engines->Take(languages);
    if (engine == nullptr) {
        queue->Close();
        queue->NoteDone(0, true);
        return ThreadedRunResult::EngineCannotStart;
    }
    for (std::size_t index = 0; queue->Take(&index);) {
        step(engine.get(), index);
        queue->NoteDone(1, false);
    }
    engines->HandBack(languages, std::move(engine));
    queue->NoteDone(0, true);
    return ThreadedRunResult::Done;
}

// Redraws the progress line, and tells the run, until every worker has ended.
void WatchProgress(PictureQueue* queue, ProgressLine* progress, const ThreadSettings& settings) {
    std::unique_lock<std::mutex> lock(queue->mutex);
    while (queue->workersLeft > 0) {
        queue->changed.wait_for(lock, ProgressInterval, [queue] { return queue->workersLeft == 0; });
        const std::size_t done = queue->done;
        lock.unlock();
        ShowProgress(progress, done);
        ReportPictures(settings.gate, settings.picturesBefore + done, settings.picturesTotal);
        lock.lock();
    }
}

}  // namespace

platform::OcrEnginePtr EngineShelf::Take(const std::string& languages) {
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        const auto kept = std::find_if(engines_.begin(), engines_.end(),
                                       [&languages](const auto& entry) { return entry.first == languages; });
        if (kept != engines_.end()) {
            platform::OcrEnginePtr engine = std::move(kept->second);
            engines_.erase(kept);
            return engine;
        }
    }
    return platform::CreateOcrEngine(languages);  // outside the lock: loading takes a while
}

void EngineShelf::HandBack(const std::string& languages, platform::OcrEnginePtr engine) {
    if (engine == nullptr) return;
    const std::lock_guard<std::mutex> lock(mutex_);
    engines_.emplace_back(languages, std::move(engine));
}

ThreadedRunResult RunOnThreads(std::size_t count, const ThreadSettings& settings, const PictureStep& step,
                               EngineShelf* engines) {
    if (count == 0) return ThreadedRunResult::Done;
    const int threads = static_cast<int>(std::min<std::size_t>(std::max(settings.threads, 1), count));
    PictureQueue queue;
    queue.count = count;
    queue.workersLeft = threads;
    ProgressLine progress;
    StartProgress(&progress, count, settings.showProgress && !RunDrawsProgress(settings.gate));
    std::vector<ThreadedRunResult> results(static_cast<std::size_t>(threads), ThreadedRunResult::Done);
    std::vector<std::thread> workers;
    for (int i = 0; i < threads; ++i) {
        workers.emplace_back([&queue, &settings, &step, engines, result = &results[static_cast<std::size_t>(i)]] {
            *result = Work(&queue, settings.languages, step, engines);
        });
    }
    WatchProgress(&queue, &progress, settings);
    for (std::thread& worker : workers) worker.join();
    EndProgress(&progress);
    const bool allDone = std::all_of(results.begin(), results.end(),
                                     [](ThreadedRunResult result) { return result == ThreadedRunResult::Done; });
    return allDone ? ThreadedRunResult::Done : ThreadedRunResult::EngineCannotStart;
}

ThreadedRunResult RunPerLanguage(const std::vector<std::string>& languages, int threads, const LanguageStep& step,
                                 EngineShelf* engines, const SpareStep& spare, const LanguageWanted& wanted) {
    std::atomic<std::size_t> next{0};
    std::atomic<std::size_t> done{0};
    std::atomic<bool> allStarted{true};
    std::mutex mutex;
    std::condition_variable finished;
    std::vector<bool> over(languages.size(), false);  // guarded by mutex; per language, once done or passed over
    const auto finish = [&](std::size_t index) {
        {
            const std::lock_guard<std::mutex> lock(mutex);
            over[index] = true;
        }
        ++done;
        finished.notify_all();
    };
    const std::size_t count = std::min<std::size_t>(static_cast<std::size_t>(std::max(threads, 1)), languages.size());
    // Whether language `index` is to be read: the first `count` start at
    // once; each later one is asked once every language before it is over
    // (or a thread gave up).
    const auto isWanted = [&](std::size_t index) {
        if (!wanted) return true;
        std::unique_lock<std::mutex> lock(mutex);
        finished.wait(lock, [&] {
            return !allStarted || index < count ||
                   std::all_of(over.begin(), over.begin() + static_cast<std::ptrdiff_t>(index),
                               [](bool is) { return is; });
        });
        return allStarted && wanted(index);
    };
    const auto work = [&] {
        for (std::size_t index; (index = next.fetch_add(1)) < languages.size();) {
            if (!isWanted(index)) {
                finish(index);
                continue;
            }
            platform::OcrEnginePtr engine = engines->Take(languages[index]);
            if (engine == nullptr) {
                {
                    const std::lock_guard<std::mutex> lock(mutex);
                    allStarted = false;
                }
                finished.notify_all();
                return;
            }
            step(engine.get(), index);
            engines->HandBack(languages[index], std::move(engine));
            finish(index);
        }
        if (!spare) return;
        while (allStarted && done < languages.size() && spare(engines)) {}
    };
    std::vector<std::thread> workers;
    for (std::size_t i = 0; i < count; ++i) workers.emplace_back(work);
    for (std::thread& worker : workers) worker.join();
    return allStarted ? ThreadedRunResult::Done : ThreadedRunResult::EngineCannotStart;
}

}  // namespace ostrel::ocr
