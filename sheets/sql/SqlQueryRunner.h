// SqlQueryRunner: runs the SQL sheet's queries on a lane of its RunManager, one at a time, and
// hands each outcome back on the GUI thread. A query can be stopped while it runs: it reports
// stopped() at once, and the interrupted run itself never reports, nor does a run superseded by
// a newer one (its ticket is stale). The runner interrupts its query and waits for it when it is
// destroyed, so no run outlives the sheet or reads a dataset nobody holds.
//
//     runner.start("SELECT COUNT(*) FROM data", dataset);   // later: succeeded(result) or failed(text)
//     runner.stop();                                         // stopped() now
#pragma once

#include <QObject>
#include <QString>
#include <cstdint>
#include <memory>
#include <string>

#include "analysis/sql/SQLQueryResult.h"
#include "engine/core/TabularDataset.h"

class QueryInterrupt;
class RunManager;

class SqlQueryRunner : public QObject {
    Q_OBJECT
public:
    static constexpr std::int64_t maxResultRows = 10000;
    // The kind under which query runs pass the RunGate.
    static const QString runKind;

    explicit SqlQueryRunner(QObject* parent = nullptr);
    ~SqlQueryRunner() override;

    // Runs `sql` over `dataset`; a run still going is interrupted first, without a report.
    void start(std::string sql, DatasetPtr dataset);
    // Interrupts the running query, if any, and reports stopped().
    void stop();
    bool isRunning() const { return static_cast<bool>(interrupt_); }

signals:
    void succeeded(std::shared_ptr<const SQLQueryResult> result);
    void failed(const QString& message);  // the engine's text, e.g. "SQL Error: no such table: x"
    void stopped();                       // the running query was stopped on request

private:
    // Interrupts the running query, if any, and makes sure it never reports. Whether one ran.
    bool interruptRun();

    RunManager* runs_ = nullptr;                 // one thread: at most one query holds a database at a time; a child
    std::shared_ptr<QueryInterrupt> interrupt_;  // the running query's, or null when none runs
};
