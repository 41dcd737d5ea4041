// RunManager: the background runs of one window part (the window, a sheet). It owns the thread
// pools the runs use, a lane of its own for each kind of run that must not wait behind another
// (a load never waits for a slow search), and the "newest result wins" rule: a run started with
// a ticket from request() is applied only while no newer request of its kind has been made.
//
// A run is a piece of work for a pool thread and an `apply` step for the GUI thread. Every run
// comes back exactly once: with its result, or with the text of the exception it threw, which
// goes to `failed`; a superseded run comes back silently. So the count of runs in flight always
// returns to 0 and `idle` always fires. Every run passes the RunGate on its worker thread, where
// tests hold it. Destroying the manager drops the runs that have not started, waits for those
// running and applies nothing more.
//
//     RunManager runs(this, {{"load", 2}, {"filter", 4}});
//     runs.start("filter", "sort the rows", runs.request("filter"),
//                [rows] { return sortRows(rows); }, [this](RowIndices sorted) { show(std::move(sorted)); });
#pragma once

#include <QObject>
#include <QString>
#include <QThreadPool>
#include <atomic>
#include <exception>
#include <map>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

#include "ui/runs/RunGate.h"
#include "ui/runs/RunTicket.h"

class RunManager : public QObject {
    Q_OBJECT
public:
    struct Lane {
        QString name;     // the kind of run that uses it
        int threads = 1;  // how many of its runs may run at once
    };

    RunManager(QObject* parent, const std::vector<Lane>& lanes);
    ~RunManager() override;

    // ---- The newest request wins (GUI thread) ----
    // A new request of `kind`: every earlier ticket of that kind stops being current.
    RunTicket request(const QString& kind);
    // Makes every ticket of `kind` handed out so far stale, e.g. when a new dataset replaces
    // the one those runs read.
    void supersede(const QString& kind);
    // The number of the newest request of `kind`; 0 before the first.
    std::uint64_t generation(const QString& kind) const;

    // ---- Runs ----
    // Runs `work()` on a thread of `lane`, then `apply(result)` on the GUI thread while `ticket`
    // is current. A run whose ticket is stale when a thread takes it up skips its work. When
    // `work` throws, `apply` is skipped and `failed` carries the error's text (unless the ticket
    // went stale meanwhile); `task` names what the run does in the out-of-memory text ("Not
    // enough memory to " + task + ".").
    template <typename Work, typename Apply>
    void start(const QString& lane, const QString& task, RunTicket ticket, Work work, Apply apply);
    // The same for a run that nothing supersedes; it passes the gate as kind `lane`.
    template <typename Work, typename Apply>
    void start(const QString& lane, const QString& task, Work work, Apply apply) {
        start(lane, task, RunTicket(lane), std::move(work), std::move(apply));
    }

    // Whether no run is in flight.
    bool isIdle() const { return inFlight_ == 0; }
    int inFlight() const { return inFlight_; }
    // Drops the runs not yet started and waits for the running ones; nothing is applied after.
    void shutdown();

    // The text shown for an exception that escaped a run.
    static QString failureText(const std::exception_ptr& error, const QString& task);

signals:
    void failed(const QString& lane, const QString& message);  // a run of `lane` threw; the message is for the user
    void idle();                                               // the last run in flight came back

private:
    using Counter = std::atomic<std::uint64_t>;
    QThreadPool* pool(const QString& lane);
    std::shared_ptr<Counter> counter(const QString& kind);
    void finishOne();

    std::map<QString, std::unique_ptr<QThreadPool>> pools_;  // one per lane
    std::map<QString, std::shared_ptr<Counter>> counters_;   // newest request per kind; tickets share them
    int inFlight_ = 0;                                       // started and not yet come back
    bool shutDown_ = false;                                  // shutdown() ran; nothing more is started or applied
};

template <typename Work, typename Apply>
void RunManager::start(const QString& lane, const QString& task, RunTicket ticket, Work work, Apply apply) {
    using Result = std::invoke_result_t<Work&>;
    if (shutDown_) return;
    ++inFlight_;
    // The manager outlives every started run: shutdown() waits for them before it goes away.
    RunManager* manager = this;
    pool(lane)->start([manager, lane, task, ticket, work = std::move(work), apply = std::move(apply)]() mutable {
        std::optional<Result> result;
        QString failure;
        try {
            ticket.pass(RunGate::Stage::start);
            // A run superseded before it starts has nothing to deliver.
            if (ticket.isCurrent()) result.emplace(work());
        } catch (...) {
            failure = failureText(std::current_exception(), task);
        }
        // Passed by a failed run too: its failure is posted like a result.
        try {
            ticket.pass(RunGate::Stage::done);
        } catch (...) {
            result.reset();
            failure = failureText(std::current_exception(), task);
        }
        // Queued to the manager: dropped unseen when the manager is destroyed first.
        QMetaObject::invokeMethod(
            manager,
            [manager, lane, task, ticket, apply = std::move(apply), result = std::move(result), failure]() mutable {
                // Counted as back whatever happens below, so the window always becomes idle.
                struct Done {
                    RunManager* manager;
                    ~Done() { manager->finishOne(); }
                } done{manager};
                if (manager->shutDown_ || !ticket.isCurrent()) return;
                if (!result) {
                    if (!failure.isEmpty()) emit manager->failed(lane, failure);
                    return;
                }
                try {
                    apply(std::move(*result));
                } catch (...) {
                    emit manager->failed(lane, failureText(std::current_exception(), task));
                }
            },
            Qt::QueuedConnection);
    });
}
