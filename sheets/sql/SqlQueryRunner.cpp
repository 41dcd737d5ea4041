// Background query runs with a generation number and an interrupt per run.
#include "sheets/sql/SqlQueryRunner.h"

#include "analysis/sql/QueryInterrupt.h"
#include "analysis/sql/SQLiteQueryEngine.h"

SqlQueryRunner::SqlQueryRunner(QObject* parent) : QObject(parent) { pool_.setMaxThreadCount(1); }

SqlQueryRunner::~SqlQueryRunner() {
    interruptRun();
    pool_.waitForDone();
}

void SqlQueryRunner::start(std::string sql, DatasetPtr dataset) {
    interruptRun();
    const std::uint64_t generation = ++generation_;
    interrupt_ = std::make_shared<QueryInterrupt>();
    pool_.start([this, generation, sql = std::move(sql), dataset = std::move(dataset), interrupt = interrupt_] {
        std::shared_ptr<const SQLQueryResult> result;
        QString error;
        try {
            result = std::make_shared<const SQLQueryResult>(
                SQLiteQueryEngine().execute(sql, *dataset, maxResultRows, interrupt.get()));
        } catch (const std::exception& failure) {
            error = QString::fromUtf8(failure.what());
        }
        // The destructor waits for this task, so `this` is alive here; the call is dropped if
        // the runner is gone by the time the GUI thread gets to it.
        QMetaObject::invokeMethod(
            this, [this, generation, result, error] { finish(generation, result, error); }, Qt::QueuedConnection);
    });
}

void SqlQueryRunner::stop() {
    // Reported at once, without waiting for the run to wind down: a stop is the user's request,
    // not a failure of the query.
    if (interruptRun()) emit stopped();
}

bool SqlQueryRunner::interruptRun() {
    if (!interrupt_) return false;
    interrupt_->interrupt();
    interrupt_.reset();
    ++generation_;
    return true;
}

void SqlQueryRunner::finish(std::uint64_t generation, std::shared_ptr<const SQLQueryResult> result,
                            const QString& error) {
    if (generation != generation_) return;
    interrupt_.reset();
    if (result) {
        emit succeeded(std::move(result));
    } else {
        emit failed(error);
    }
}
