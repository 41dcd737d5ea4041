// StdinFeed: standard input replaced, for one test, by a pipe that a thread of its own fills. It
// writes the first `holdAfter` bytes at once and the rest only after release() (or after 30 s, so
// a failing test cannot hang), so a reader is known to act on the first part before the end has
// been written. The destructor releases, waits for the writer and restores standard input.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include "engine/formats/input/SourceReading.h"

class StdinFeed {
public:
    StdinFeed(std::string bytes, std::size_t holdAfter) : bytes_(std::move(bytes)) {
        SourceReading::forgetStandardInputArchive();  // an archive of the standard input replaced
        int ends[2];
        if (pipe(ends) != 0) return;
        savedInput_ = dup(STDIN_FILENO);
        dup2(ends[0], STDIN_FILENO);
        close(ends[0]);
        writer_ = std::thread([this, end = ends[1], holdAfter] {
            // A reader that has gone makes write() fail instead of raising SIGPIPE.
            sigset_t pipeSignal;
            sigemptyset(&pipeSignal);
            sigaddset(&pipeSignal, SIGPIPE);
            pthread_sigmask(SIG_BLOCK, &pipeSignal, nullptr);
            writeAll(end, 0, std::min(holdAfter, bytes_.size()));
            {
                std::unique_lock<std::mutex> guard(lock_);
                released_.wait_for(guard, std::chrono::seconds(30), [this] { return release_; });
            }
            writeAll(end, std::min(holdAfter, bytes_.size()), bytes_.size());
            close(end);
        });
    }
    ~StdinFeed() {
        release();
        // Standard input back first: the pipe's read end closes, so a writer blocked on a reader
        // that gave up returns.
        if (savedInput_ >= 0) {
            dup2(savedInput_, STDIN_FILENO);
            close(savedInput_);
        }
        if (writer_.joinable()) writer_.join();
    }
    StdinFeed(const StdinFeed&) = delete;
    StdinFeed& operator=(const StdinFeed&) = delete;

    // Lets the rest of the bytes be written.
    void release() {
        std::lock_guard<std::mutex> guard(lock_);
        release_ = true;
        released_.notify_one();
    }

private:
    void writeAll(int end, std::size_t from, std::size_t to) {
        while (from < to) {
            const ssize_t wrote = write(end, bytes_.data() + from, to - from);
            if (wrote <= 0) return;  // the reader has gone
            from += static_cast<std::size_t>(wrote);
        }
    }

    std::string bytes_;
    int savedInput_ = -1;
    std::thread writer_;
    std::mutex lock_;
    std::condition_variable released_;
    bool release_ = false;
};
