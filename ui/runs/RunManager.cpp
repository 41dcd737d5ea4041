// The pools, the generation counters, the hand-back of results to the GUI thread and the
// failure texts of RunManager.
#include "ui/runs/RunManager.h"

#include <algorithm>
#include <new>

RunManager::RunManager(QObject* parent, const std::vector<Lane>& lanes) : QObject(parent) {
    for (const Lane& lane : lanes) {
        auto pool = std::make_unique<QThreadPool>();
        pool->setMaxThreadCount(std::max(lane.threads, 1));
        pool->setObjectName(lane.name);
        pools_.emplace(lane.name, std::move(pool));
    }
}

RunManager::~RunManager() { shutdown(); }

QThreadPool* RunManager::pool(const QString& lane) {
    const auto found = pools_.find(lane);
    Q_ASSERT(found != pools_.end());
    return found->second.get();
}

std::shared_ptr<RunManager::Counter> RunManager::counter(const QString& kind) {
    std::shared_ptr<Counter>& slot = counters_[kind];
    if (!slot) slot = std::make_shared<Counter>(0);
    return slot;
}

RunTicket RunManager::request(const QString& kind) {
    std::shared_ptr<Counter> newest = counter(kind);
    const std::uint64_t generation = newest->fetch_add(1, std::memory_order_relaxed) + 1;
    return RunTicket(kind, std::move(newest), generation);
}

void RunManager::supersede(const QString& kind) { counter(kind)->fetch_add(1, std::memory_order_relaxed); }

std::uint64_t RunManager::generation(const QString& kind) const {
    const auto found = counters_.find(kind);
    return found == counters_.end() ? 0 : found->second->load(std::memory_order_relaxed);
}

void RunManager::shutdown() {
    shutDown_ = true;
    // Runs still queued never start; the running ones finish what the engine is doing (they
    // skip the steps their stale ticket makes useless) and their results are dropped.
    for (auto& [name, pool] : pools_) pool->clear();
    for (auto& [name, pool] : pools_) pool->waitForDone();
}

void RunManager::finishOne() {
    --inFlight_;
    if (inFlight_ == 0 && !shutDown_) emit idle();
}

QString RunManager::failureText(const std::exception_ptr& error, const QString& task) {
    try {
        std::rethrow_exception(error);
    } catch (const std::bad_alloc&) {
        return QStringLiteral("Not enough memory to %1.").arg(task);
    } catch (const std::exception& exception) {
        const QString what = QString::fromUtf8(exception.what());
        return what.isEmpty() ? QStringLiteral("Unable to %1.").arg(task) : what;
    } catch (...) {
        return QStringLiteral("Unable to %1.").arg(task);
    }
}
