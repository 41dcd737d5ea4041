// RunTicket: a request's place in the "newest result wins" rule. RunManager::request() hands out
// the next number of a kind of request; the ticket stays current until a newer request of that
// kind (or RunManager::supersede) is made. A run checks its ticket on its worker thread to skip
// work nobody will see, and the manager checks it again before the result is applied, so an
// older run never replaces a newer result. A default ticket belongs to no kind and is always
// current. Copyable; usable from any thread.
#pragma once

#include <QString>
#include <atomic>
#include <cstdint>
#include <memory>

#include "ui/runs/RunGate.h"

class RunTicket {
public:
    RunTicket() = default;
    explicit RunTicket(QString kind) : kind_(std::move(kind)) {}

    // Whether no newer request of the same kind has been made since this one.
    bool isCurrent() const { return !counter_ || counter_->load(std::memory_order_relaxed) == generation_; }
    std::uint64_t generation() const { return generation_; }
    const QString& kind() const { return kind_; }
    // Passes the RunGate at `stage`; a long run calls it with Stage::step between its pieces.
    void pass(RunGate::Stage stage) const { RunGate::pass({kind_, generation_, stage}); }

private:
    friend class RunManager;
    using Counter = std::atomic<std::uint64_t>;
    RunTicket(QString kind, std::shared_ptr<const Counter> counter, std::uint64_t generation)
        : kind_(std::move(kind)), counter_(std::move(counter)), generation_(generation) {}

    QString kind_;                            // the kind of request, e.g. "filter"
    std::shared_ptr<const Counter> counter_;  // the kind's newest number; null: always current
    std::uint64_t generation_ = 0;            // this request's number
};
