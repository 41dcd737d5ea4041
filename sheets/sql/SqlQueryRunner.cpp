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
    // The engine's own text for an interrupted query, without waiting for the run to wind down.
    if (interruptRun())
        emit failed(QString::fromUtf8(SQLiteQueryError::executionFailed(sqlite3_errstr(SQLITE_INTERRUPT)).what()));
}

bool SqlQueryRunner::interruptRun() {
    if (!interrupt_) return false;
    interrupt_->interrupt();
    interrupt_.reset();
    runs_->supersede(runKind);
    return true;
}
