// TestRunGate: the widget and session tests' one way to hold background runs. While it lives it
// is the RunGate's hook: runs of the kinds it holds wait at the chosen stage on their worker
// thread until the test releases them, and runs of a kind it fails throw there instead.
// Every window part passes the same gate (the window's "load", "filter", "stats"; the diff
// sheet's "diff.*"; "sql.query"; "export"), so any run can be held without reaching into it.
//
//     TestRunGate gate;
//     gate.hold("filter");                    // every filter run waits before its work
//     session.setSearch(...);
//     gate.release("filter", generation);     // or releaseAll()
#pragma once

#include <QString>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <tuple>
#include <utility>

#include "ui/runs/RunGate.h"

class TestRunGate {
public:
    using Stage = RunGate::Stage;

    TestRunGate() {
        RunGate::setHookForTesting([state = state_](const RunGate::Point& point) { state->pass(point); });
    }
    // Lets every held run go and removes the hook; a run still inside it holds the state alive.
    ~TestRunGate() {
        releaseAll();
        RunGate::setHookForTesting({});
    }
    TestRunGate(const TestRunGate&) = delete;
    TestRunGate& operator=(const TestRunGate&) = delete;

    // Holds runs of `kind` at `stage` whose generation is in `generations` (every one when empty).
    void hold(const QString& kind, Stage stage = Stage::start, std::set<std::uint64_t> generations = {}) {
        std::lock_guard lock(state_->mutex);
        state_->held[kind] = {stage, std::move(generations)};
    }
    // Runs of `kind` call `thrower` at their start, so what it throws becomes their failure.
    void fail(const QString& kind, std::function<void()> thrower) {
        std::lock_guard lock(state_->mutex);
        state_->failing[kind] = std::move(thrower);
    }
    // Waits until the run of `kind` with `generation` is being held.
    bool waitUntilHeld(const QString& kind, std::uint64_t generation, int timeoutMs = 10000) {
        std::unique_lock lock(state_->mutex);
        return state_->changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] {
            return state_->waiting.contains({kind, generation});
        });
    }
    void release(const QString& kind, std::uint64_t generation) {
        {
            std::lock_guard lock(state_->mutex);
            state_->released.insert({kind, generation});
        }
        state_->changed.notify_all();
    }
    // Lets every run go, now and later, until reset().
    void releaseAll() {
        {
            std::lock_guard lock(state_->mutex);
            state_->all = true;
        }
        state_->changed.notify_all();
    }
    // Holds and fails nothing, and forgets what was released.
    void reset() {
        std::lock_guard lock(state_->mutex);
        state_->held.clear();
        state_->failing.clear();
        state_->released.clear();
        state_->all = false;
    }
    // How many runs of `kind` have passed their start.
    int started(const QString& kind) const {
        std::lock_guard lock(state_->mutex);
        const auto found = state_->starts.find(kind);
        return found == state_->starts.end() ? 0 : found->second;
    }

private:
    struct Held {
        Stage stage;                          // where the runs wait
        std::set<std::uint64_t> generations;  // which runs; empty: all
    };
    struct State {
        mutable std::mutex mutex;
        std::condition_variable changed;
        std::map<QString, Held> held;
        std::map<QString, std::function<void()>> failing;
        std::set<std::pair<QString, std::uint64_t>> released;
        std::set<std::pair<QString, std::uint64_t>> waiting;  // runs now waiting in the hook
        std::map<QString, int> starts;
        bool all = false;

        bool isHeld(const RunGate::Point& point) const {
            const auto found = held.find(point.kind);
            if (all || found == held.end() || found->second.stage != point.stage) return false;
            if (released.contains({point.kind, point.generation})) return false;
            return found->second.generations.empty() || found->second.generations.contains(point.generation);
        }
        void pass(const RunGate::Point& point) {
            std::unique_lock lock(mutex);
            if (point.stage == Stage::start) {
                ++starts[point.kind];
                const auto failure = failing.find(point.kind);
                if (failure != failing.end()) {
                    const std::function<void()> thrower = failure->second;
                    lock.unlock();
                    thrower();
                    return;
                }
            }
            if (!isHeld(point)) return;
            const std::pair<QString, std::uint64_t> key{point.kind, point.generation};
            waiting.insert(key);
            changed.notify_all();
            changed.wait(lock, [&] { return !isHeld(point); });
            waiting.erase(key);
        }
    };
    std::shared_ptr<State> state_ = std::make_shared<State>();
};
