// RunManager: the background runs of one window. It owns the thread pools the runs use, so a
// window's work never queues behind anyone else's, and a lane of its own for each kind of run
// that must not wait behind another (a load never waits for a slow search).
//
// A run is a piece of work for a pool thread and an `apply` step for the GUI thread. Every run
// comes back exactly once: with its result, or with the text of the exception it threw, which
// goes to `failed`. So the count of runs in flight always returns to 0 and `idle` always fires.
// Destroying the manager drops the runs that have not started, waits for those running and
// applies nothing more.
//
//     RunManager runs(this, {{"load", 2}, {"filter", 4}});
//     runs.start("filter", [rows] { return sortRows(rows); },
//                [this](RowIndices sorted) { show(std::move(sorted)); });
#pragma once

#include <QObject>
#include <QString>
#include <QThreadPool>
#include <exception>
#include <map>
#include <vector>
#include <memory>
#include <new>
#include <optional>
#include <type_traits>
#include <utility>

class RunManager : public QObject {
    Q_OBJECT
public:
    struct Lane {
        QString name;     // the kind of run that uses it
        int threads = 1;  // how many of its runs may run at once
    };

    RunManager(QObject* parent, const std::vector<Lane>& lanes);
    ~RunManager() override;

    // Runs `work()` on a thread of `lane`, then `apply(result)` on the GUI thread. When `work`
    // throws, `apply` is skipped and `failed` carries the error's text; `task` names what the
    // run does in the out-of-memory text ("Not enough memory to " + task + ".").
    template <typename Work, typename Apply>
    void start(const QString& lane, const QString& task, Work work, Apply apply);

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
    QThreadPool* pool(const QString& lane);
    void finishOne();

    std::map<QString, std::unique_ptr<QThreadPool>> pools_;  // one per lane
    int inFlight_ = 0;                                       // started and not yet come back
    bool shutDown_ = false;                                  // shutdown() ran; nothing more is started or applied
};

template <typename Work, typename Apply>
void RunManager::start(const QString& lane, const QString& task, Work work, Apply apply) {
    using Result = std::invoke_result_t<Work&>;
    if (shutDown_) return;
    ++inFlight_;
    // The manager outlives every started run: shutdown() waits for them before it goes away.
    RunManager* manager = this;
    pool(lane)->start([manager, lane, task, work = std::move(work), apply = std::move(apply)]() mutable {
        std::optional<Result> result;
        QString failure;
        try {
            result.emplace(work());
        } catch (...) {
            failure = failureText(std::current_exception(), task);
        }
        // Queued to the manager: dropped unseen when the manager is destroyed first.
        QMetaObject::invokeMethod(
            manager,
            [manager, lane, task, apply = std::move(apply), result = std::move(result), failure]() mutable {
                // Counted as back whatever happens below, so the window always becomes idle.
                struct Done {
                    RunManager* manager;
                    ~Done() { manager->finishOne(); }
                } done{manager};
                if (manager->shutDown_) return;
                if (!result) {
                    emit manager->failed(lane, failure);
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
