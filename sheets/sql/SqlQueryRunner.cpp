// Query runs on the runner's RunManager lane, with a ticket and an interrupt per run.
#include "sheets/sql/SqlQueryRunner.h"

#include "analysis/sql/QueryInterrupt.h"
#include "analysis/sql/SQLiteQueryEngine.h"
#include "ui/runs/RunManager.h"

namespace {
const QString kLane = QStringLiteral("sql");
const QString kTask = QStringLiteral("run the query");  // as in "Not enough memory to run the query."
}  // namespace

const QString SqlQueryRunner::runKind = QStringLiteral("sql.query");

SqlQueryRunner::SqlQueryRunner(QObject* parent) : QObject(parent), runs_(new RunManager(this, {{kLane, 1}})) {
    // Only the current run's failure arrives: a stopped or superseded run's ticket is stale.
    connect(runs_, &RunManager::failed, this, [this](const QString&, const QString& message) {
        interrupt_.reset();
        emit failed(message);
    });
}

SqlQueryRunner::~SqlQueryRunner() {
    interruptRun();
    runs_->shutdown();
}

void SqlQueryRunner::start(std::string sql, DatasetPtr dataset) {
    interruptRun();
    interrupt_ = std::make_shared<QueryInterrupt>();
    runs_->start(
        kLane, kTask, runs_->request(runKind),
        [sql = std::move(sql), dataset = std::move(dataset), interrupt = interrupt_] {
            return std::make_shared<const SQLQueryResult>(
                SQLiteQueryEngine().execute(sql, *dataset, maxResultRows, interrupt.get()));
        },
        [this](std::shared_ptr<const SQLQueryResult> result) {
            interrupt_.reset();
            emit succeeded(std::move(result));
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
    runs_->supersede(runKind);
    return true;
}
