// RunGate: the points at which a background run passes on its worker thread, where a test can
// hold it. Every run passes `start` before its work and `done` after it, before its result is
// posted; a long run may pass `step` between pieces of its work (an export after each block).
// Without a hook a pass costs one atomic load. Only tests set a hook; it is process-wide, so
// the runs of every window part can be held without reaching into them.
//
//     RunGate::setHookForTesting([](const RunGate::Point& point) { if (point.kind == "filter") wait(); });
#pragma once

#include <QString>
#include <cstdint>
#include <functional>

namespace RunGate {

enum class Stage {
    start,  // on the worker thread, before the run's work
    step,   // between pieces of a long run's work
    done,   // the work is done (or failed); its outcome is about to be posted
};

struct Point {
    QString kind;                 // the run's kind (see RunTicket), e.g. "filter" or "diff.compare"
    std::uint64_t generation{0};  // the run's number within its kind; 0 for runs without one
    Stage stage{Stage::start};
};

using Hook = std::function<void(const Point& point)>;

// Installs `hook` (empty removes it). A run already inside the previous hook finishes there.
void setHookForTesting(Hook hook);
// Calls the hook, when one is installed; what it throws escapes as the run's failure.
void pass(const Point& point);

}  // namespace RunGate
