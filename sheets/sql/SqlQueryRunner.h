// SqlQueryRunner: runs the SQL sheet's queries on a thread of its own, one at a time, and hands
// each outcome back on the GUI thread. A query can be stopped while it runs: it reports
// stopped() at once, and the interrupted run itself never reports, nor does a run superseded by
// a newer one. The runner interrupts its query and waits for it when it is
// destroyed, so no run outlives the sheet or reads a dataset nobody holds.
//
//     runner.start("SELECT COUNT(*) FROM data", dataset);   // later: succeeded(result) or failed(text)
//     runner.stop();                                         // stopped() now
#pragma once

#include <QObject>
#include <QString>
#include <QThreadPool>
#include <cstdint>
#include <memory>
#include <string>

#include "analysis/sql/SQLQueryResult.h"
#include "engine/core/TabularDataset.h"

class QueryInterrupt;

class SqlQueryRunner : public QObject {
    Q_OBJECT
public:
    static constexpr std::int64_t maxResultRows = 10000;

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
    // On the GUI thread: reports the outcome of run `generation` unless a newer run or a stop came since.
    void finish(std::uint64_t generation, std::shared_ptr<const SQLQueryResult> result, const QString& error);

    QThreadPool pool_;                           // one thread: at most one query holds a database at a time
    std::uint64_t generation_ = 0;               // number of the newest run; bumped by start and stop
    std::shared_ptr<QueryInterrupt> interrupt_;  // the running query's, or null when none runs
};
