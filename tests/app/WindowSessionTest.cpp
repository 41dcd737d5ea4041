// The window's session without a widget: loads, queries and statistics on real files, and the
// order in which overlapping runs land (held with the TestRunGate): the newest request of each
// kind wins, a new dataset drops every run started for the old one, failures come back as
// errors, and a session that goes waits for its runs and applies nothing.
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <new>
#include <stdexcept>
#include <thread>

#include "QtPrinters.h"
#include "TestRunGate.h"
#include "app/window/WindowSession.h"
#include "engine/operations/ColumnFiltering.h"
#include "engine/operations/ColumnStatistics.h"
#include "engine/operations/MultiKeySorting.h"
#include "engine/operations/RowFiltering.h"
#include "engine/operations/RowSorting.h"
#include "CitiesFixture.h"
#include "support/TempDir.h"

namespace {
using Run = WindowSession::Run;

// Returns a copy, so a test can keep the rows from before a change and compare them after the
// session shows others.
RowIndices rowsOf(const WindowSession& session) { return *session.state().displayedRows.materialized(); }

// Keeps the event loop running while it waits, so results handed from worker threads to this one
// can land. A plain sleep here would block them.
bool waitForIdle(const WindowSession& session, int timeoutMs = 10000) {
    return QTest::qWaitFor([&] { return session.isIdle(); }, timeoutMs);
}

class WindowSessionTest : public ::testing::Test {
protected:
    void SetUp() override { citiesPath = dir.write("cities.csv", kCities); }
    // Also runs after a test that stopped early at an ASSERT, when runs may still be held. They
    // must be released before the wait, or the session would never become idle.
    void TearDown() override {
        gate.releaseAll();
        EXPECT_TRUE(waitForIdle(session));
    }

    // Loads `path` and waits until the load and anything it started have finished.
    void load(const std::string& path) {
        session.loadFile(path);
        // A failing ASSERT here leaves only this helper, not the test that called it; the test is
        // marked failed but goes on.
        ASSERT_TRUE(waitForIdle(session));
    }
    const WindowState& state() const { return session.state(); }
    // The number of the newest run requested of that kind. A test that wants to release an older
    // run later must read it before making the next request.
    std::uint64_t generation(WindowSession::Run run) const { return session.generation(run); }
    // The gate knows runs by text. Going through runKind() keeps the tests' holds matched to the
    // names the session passes.
    static QString kind(WindowSession::Run run) { return WindowSession::runKind(run); }

    // Declared first and so destroyed last: the files stay on disk until the session has finished
    // with them.
    TempDir dir;
    std::string citiesPath;
    TestRunGate gate;  // released in TearDown, before the session waits for its runs
    WindowSession session;
};

TEST_F(WindowSessionTest, LoadInstallsTheDatasetAllRowsAndColumnZeroAndTellsTheShell) {
    QSignalSpy opened(&session, &WindowSession::fileOpened);
    QSignalSpy datasets(&session, &WindowSession::datasetChanged);
    session.loadFile(citiesPath);
    // Set within the call itself, before the event loop has had a chance to deliver anything.
    EXPECT_TRUE(state().isLoading);
    ASSERT_TRUE(waitForIdle(session));
    ASSERT_TRUE(state().dataset);
    EXPECT_EQ(state().dataset->fileName, "cities.csv");
    EXPECT_EQ(rowsOf(session), (RowIndices{0, 1, 2, 3}));
    EXPECT_EQ(state().selectedColumnIndex, 0);
    // Nobody asked for these statistics: the load brings them for column 0, and waitForIdle()
    // covers them too.
    ASSERT_TRUE(state().columnStats);
    EXPECT_EQ(state().columnStats->columnName, "city");
    EXPECT_FALSE(state().isLoading);
    EXPECT_FALSE(state().isFiltered());
    EXPECT_EQ(datasets.count(), 1);
    ASSERT_EQ(opened.count(), 1);
    EXPECT_EQ(opened.front().front().toString(), QStringLiteral("csv"));
}

TEST_F(WindowSessionTest, AFailedLoadKeepsTheFileAndQueryAndReportsTheError) {
    load(citiesPath);
    // A search and a sort that differ from the defaults, so a failed load that reset the query
    // would be noticed.
    session.setSearch(QStringLiteral("b"), false);
    session.toggleSort(1);
    ASSERT_TRUE(waitForIdle(session));
    const DatasetPtr before = state().dataset;
    const RowIndices rowsBefore = rowsOf(session);
    QSignalSpy errors(&session, &WindowSession::errorOccurred);
    QSignalSpy opened(&session, &WindowSession::fileOpened);

    load((dir.path() / "missing.csv").string());
    // Compares pointers, so the very same dataset object must still be shown, not an equal one
    // read again.
    EXPECT_EQ(state().dataset, before);
    EXPECT_EQ(rowsOf(session), rowsBefore);
    EXPECT_EQ(state().query.search, QStringLiteral("b"));
    EXPECT_EQ(state().query.sortColumn(), 1);
    EXPECT_FALSE(state().isLoading);
    ASSERT_TRUE(state().errorMessage);
    EXPECT_EQ(*state().errorMessage,
              QString::fromStdString((dir.path() / "missing.csv").string()) + ": No such file or directory");
    EXPECT_EQ(errors.count(), 1);
    EXPECT_EQ(opened.count(), 0);  // a failed load opens nothing
    session.clearError();
    EXPECT_FALSE(state().errorMessage);
}

TEST_F(WindowSessionTest, QueriesShowWhatTheEngineComputesAndANewLoadResetsThem) {
    load(citiesPath);
    const DatasetPtr dataset = state().dataset;
    struct Case {
        QString search;
        bool regex;
        int sortClicksOnColumn1;
    };
    // The clicks add up over the cases, since the sort is kept between them: the third case goes
    // on from the order the second one left. The expected order is therefore read back from the
    // session's own query.
    const Case cases[] = {{"BER", false, 0}, {"^b", true, 1}, {"o", false, 2}, {"", false, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.search.toStdString());
        session.setSearch(c.search, c.regex);
        for (int click = 0; click < c.sortClicksOnColumn1; ++click) session.toggleSort(1);
        ASSERT_TRUE(waitForIdle(session));
        RowIndices expected = filterRowIndices(*dataset, c.search.toStdString(), c.regex, false);
        if (state().query.sortColumn())
            expected = sortedRowIndices(*dataset, expected, *state().query.sortColumn(), state().query.sortAscending());
        EXPECT_EQ(rowsOf(session), expected);
        ASSERT_TRUE(state().columnStats);
        // The statistics cover only the rows that pass the search, not the whole column.
        EXPECT_EQ(*state().columnStats, computeColumnStats(*dataset, 0, std::span(expected)));
    }

    session.toggleSort(2);
    // The second click moves the sort on from its first direction, so a direction carried over the
    // load would show in the last check.
    session.toggleSort(2);
    session.setSearch(QStringLiteral("o"), true);
    ASSERT_TRUE(waitForIdle(session));
    load(citiesPath);
    EXPECT_TRUE(state().query.search.isEmpty());
    EXPECT_TRUE(state().query.sortKeys.empty());
    EXPECT_TRUE(state().query.useRegex);  // the regex mode is kept across loads
    EXPECT_EQ(rowsOf(session), (RowIndices{0, 1, 2, 3}));
    session.toggleSort(0);
    EXPECT_TRUE(state().query.sortAscending());  // the first sort after a load is ascending
}

TEST_F(WindowSessionTest, AddingFiltersNarrowsTheShownRowsAndEveryStepShowsTheWholeQuerysRows) {
    // Adding a chip (or only re-sorting) starts from the rows already kept; removing one, or a
    // new search, starts again from every row. Each step must show what the full query gives.
    load(citiesPath);
    const DatasetPtr dataset = state().dataset;
    const auto filter = [](std::int64_t column, FilterOperator op, std::string value) {
        ColumnFilter made;
        made.column = column;
        made.op = op;
        made.value = std::move(value);
        return made;
    };
    const ColumnFilter hasR = filter(0, FilterOperator::contains, "r");
    const ColumnFilter large = filter(1, FilterOperator::greater, "200000");
    const ColumnFilter notOslo = filter(0, FilterOperator::notEquals, "oslo");
    struct Step {
        QString search;
        std::vector<ColumnFilter> filters;
        bool clickPopulationHeader;
    };
    // In turn: one filter, a second added (narrows the kept rows), only a re-sort, the first
    // filter removed (starts again from every row) along with another click, one added, a new
    // search, one removed, and last all cleared.
    const Step steps[] = {
        {"", {hasR}, false},           {"", {hasR, large}, false},     {"", {hasR, large}, true}, {"", {large}, true},
        {"", {large, notOslo}, false}, {"o", {large, notOslo}, false}, {"o", {notOslo}, false},   {"", {}, false}};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.search.toStdString() + " with " + std::to_string(step.filters.size()) + " filters");
        session.setSearch(step.search, false);
        // Together with the search above this can start two runs for one step. Waiting for idle
        // covers both, and the newer one decides what is shown.
        session.setColumnFilters(step.filters);
        if (step.clickPopulationHeader) session.toggleSort(1);
        ASSERT_TRUE(waitForIdle(session));
        // Computed in one go from the whole dataset, with none of the kept rows, so it is the
        // measure for the session's shortcut.
        RowIndices expected = filterDisplayedRows(*dataset, {step.search.toStdString(), false, false, step.filters});
        // A sort outlives the step that clicked it, so the keys come from the session and not from
        // the step.
        if (!state().query.sortKeys.empty())
            expected = sortedRowIndicesByKeys(*dataset, expected, state().query.sortKeys);
        EXPECT_EQ(rowsOf(session), expected);
    }
}

TEST_F(WindowSessionTest, EachChangeOfTheQueryRunsItOnceAndAnUnchangedOneNot) {
    load(citiesPath);
    const std::uint64_t start = generation(Run::filter);
    session.setSearch(QStringLiteral("o"), false);
    session.setSearch(QStringLiteral("o"), false);  // unchanged
    session.setSearch(QStringLiteral("o"), true);
    session.applyQuery();
    session.toggleSort(0);
    // The first search, the switch to regex, applyQuery() and the sort make four; the repeated
    // search adds none. applyQuery() counts although the query is unchanged. The number rises at
    // the request, so there is no need to wait here.
    EXPECT_EQ(generation(Run::filter), start + 4);
}

TEST_F(WindowSessionTest, SelectColumnComputesItsStatisticsAndIgnoresInvalidColumns) {
    load(citiesPath);
    session.selectColumn(2);
    EXPECT_EQ(state().selectedColumnIndex, 2);  // at once, before the statistics
    ASSERT_TRUE(waitForIdle(session));
    EXPECT_EQ(state().columnStats->columnName, "code");
    // The columns run from 0 to 2, so 3 is the first one past the end.
    for (int invalid : {-1, 3, 99}) {
        session.selectColumn(invalid);
        // Asked right after the call, without waiting: an invalid column must not even start a
        // run.
        EXPECT_TRUE(session.isIdle());
        EXPECT_EQ(state().selectedColumnIndex, 2);
        EXPECT_EQ(state().columnStats->columnName, "code");
    }
}

TEST_F(WindowSessionTest, AnOlderFilterResultNeverReplacesANewerOne) {
    load(citiesPath);
    // No generations are given, so every filter run from here on waits at its start until it is
    // released by number.
    gate.hold(kind(Run::filter));
    const std::uint64_t versionBefore = state().displayedRowsVersion;
    session.setSearch(QStringLiteral("o"), false);
    const std::uint64_t older = generation(Run::filter);
    session.setSearch(QStringLiteral("ber"), false);
    const std::uint64_t newer = generation(Run::filter);

    // Releasing the newer run first turns the landing order around, which is the case under test.
    gate.release(kind(Run::filter), newer);
    ASSERT_TRUE(QTest::qWaitFor([&] { return state().displayedRowsVersion == versionBefore + 1; }));
    const RowIndices newest = rowsOf(session);
    gate.release(kind(Run::filter), older);
    ASSERT_TRUE(waitForIdle(session));
    // The version would also rise if the older result had landed and been replaced again, which a
    // look at the final rows alone would miss.
    EXPECT_EQ(state().displayedRowsVersion, versionBefore + 1);  // the older result was dropped
    EXPECT_EQ(rowsOf(session), newest);
    EXPECT_EQ(rowsOf(session), filterRowIndices(*state().dataset, "ber", false, false));
}

TEST_F(WindowSessionTest, AnOlderResultHeldAfterItsWorkIsDroppedToo) {
    load(citiesPath);
    // Holds the run after its work, unlike the test above, so a finished result must be thrown
    // away when a newer search has been made.
    gate.hold(kind(Run::filter), TestRunGate::Stage::done);
    session.setSearch(QStringLiteral("o"), false);
    const std::uint64_t older = generation(Run::filter);
    // Blocks this thread without running its event loop, which is enough because the run reaches
    // the gate on its worker thread.
    ASSERT_TRUE(gate.waitUntilHeld(kind(Run::filter), older));  // its rows are computed
    session.setSearch(QStringLiteral("ber"), false);
    // May come before the newer run has reached the gate. The gate remembers the release, so the
    // run then passes without waiting.
    gate.release(kind(Run::filter), generation(Run::filter));
    // All four rows are shown until the "ber" result lands with its two, so the size tells when
    // that has happened.
    ASSERT_TRUE(QTest::qWaitFor([&] { return rowsOf(session).size() == 2; }));
    gate.release(kind(Run::filter), older);
    ASSERT_TRUE(waitForIdle(session));
    EXPECT_EQ(rowsOf(session), filterRowIndices(*state().dataset, "ber", false, false));
}

TEST_F(WindowSessionTest, AFilterRunDoesNotOverwriteStatisticsOfAColumnSelectedAfterIt) {
    load(citiesPath);
    gate.hold(kind(Run::filter));
    session.setSearch(QStringLiteral("o"), false);  // computes column 0's statistics, held
    session.selectColumn(1);                        // not held
    ASSERT_TRUE(QTest::qWaitFor([&] { return state().columnStats->columnName == "population"; }));
    // The filter run lands only now, with column 1 selected. Its new rows must be shown, while its
    // statistics for column 0 must not replace those of the selected column.
    gate.releaseAll();
    ASSERT_TRUE(waitForIdle(session));
    EXPECT_EQ(state().selectedColumnIndex, 1);
    // Measured over the rows shown now, so statistics of column 1 left over from before the search
    // wouldn't do.
    EXPECT_EQ(*state().columnStats, computeColumnStats(*state().dataset, 1, state().displayedRows.indices()));
}

TEST_F(WindowSessionTest, AColumnSelectedBeforeAFilterRunDoesNotOverwriteItsStatistics) {
    load(citiesPath);
    gate.hold(kind(Run::stats));
    session.selectColumn(2);  // statistics over the current rows, held
    const std::uint64_t select = generation(Run::stats);
    // The filter run computes these statistics itself and isn't of the held kind, so it overtakes
    // the selection's run.
    session.setSearch(QStringLiteral("b"), false);  // newer statistics of column 2 over the new rows
    ASSERT_TRUE(QTest::qWaitFor([&] { return state().columnStats->columnName == "code"; }));
    // This run started over the rows from before the search, so landing now would put statistics
    // beside rows they don't describe.
    gate.release(kind(Run::stats), select);
    ASSERT_TRUE(waitForIdle(session));
    EXPECT_EQ(*state().columnStats, computeColumnStats(*state().dataset, 2, state().displayedRows.indices()));
}

TEST_F(WindowSessionTest, OnlyTheNewestLoadClearsLoadingAndInstallsItsDataset) {
    const std::string second = dir.write("second.csv", "x\n1\n");
    gate.hold(kind(Run::load));
    session.loadFile(citiesPath);
    const std::uint64_t older = generation(Run::load);
    session.loadFile(second);
    const std::uint64_t newer = generation(Run::load);

    gate.release(kind(Run::load), older);
    // A dropped load sends no signal to wait for, so the event loop gets a moment in which a wrong
    // result could land.
    QTest::qWait(100);
    EXPECT_TRUE(state().isLoading);  // the newer load still runs
    EXPECT_FALSE(state().dataset);

    gate.release(kind(Run::load), newer);
    ASSERT_TRUE(waitForIdle(session));
    EXPECT_FALSE(state().isLoading);
    EXPECT_EQ(state().dataset->fileName, "second.csv");
    // The first line of second.csv is the header, which leaves a single row, 0.
    EXPECT_EQ(rowsOf(session), (RowIndices{0}));
}

TEST_F(WindowSessionTest, AReopenFromKeptBytesOvertakenByANewerLoadNeverLandsAndTheBytesFollowTheShownFile) {
    const std::string gz = dir.write("cities.csv.gz", "");
    // The shell's redirection overwrites the empty file made above. The single quotes keep a path
    // with spaces in one piece.
    ASSERT_EQ(std::system(("gzip -c '" + citiesPath + "' > '" + gz + "'").c_str()), 0);
    load(gz);
    std::filesystem::remove(gz);  // what reads it again now comes from memory
    LoadOptions noHeader;
    noHeader.noHeader = true;
    gate.hold(kind(Run::load));
    // The file is already gone from disk, so this run can succeed only from the bytes the session
    // kept when it loaded the file.
    session.reopen(gz, noHeader);
    const std::uint64_t older = generation(Run::load);
    session.loadFile(dir.write("second.csv", "x\n1\n"));
    const std::uint64_t newer = generation(Run::load);
    gate.release(kind(Run::load), newer);
    ASSERT_TRUE(QTest::qWaitFor([&] { return state().dataset->fileName == "second.csv"; }));
    gate.release(kind(Run::load), older);
    ASSERT_TRUE(waitForIdle(session));
    EXPECT_EQ(state().dataset->fileName, "second.csv");
    EXPECT_EQ(session.shownPath(), dir.path() / "second.csv");
    // The hold is still set, and only the two runs above were released by number. Without this the
    // reopen below would wait at the gate for good.
    gate.reset();

    // The bytes kept belonged to the file no longer shown: reading it again reads the disk.
    QSignalSpy errors(&session, &WindowSession::errorOccurred);
    session.reopen(gz, noHeader);
    ASSERT_TRUE(waitForIdle(session));
    // The file was removed above, so a failure here proves that the disk was read. Success would
    // mean the old bytes were still kept.
    EXPECT_EQ(errors.count(), 1);
    EXPECT_EQ(state().dataset->fileName, "second.csv");
}

TEST_F(WindowSessionTest, AFilterStartedBeforeALoadNeverLandsOnTheNewDataset) {
    load(citiesPath);
    gate.hold(kind(Run::filter));
    session.setSearch(QStringLiteral("oslo"), false);  // held; computed on the old dataset
    // One more row than the cities file has, so rows worked out on the old dataset can't pass for
    // the right answer here.
    session.loadFile(dir.write("other.csv", "a\n1\n2\n3\n4\n5\n"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !state().isLoading; }));
    // Makes sure the old filter run is still waiting after the new dataset has landed; otherwise
    // the test would prove nothing.
    ASSERT_FALSE(session.isIdle());
    gate.releaseAll();
    ASSERT_TRUE(waitForIdle(session));
    EXPECT_EQ(state().dataset->fileName, "other.csv");
    EXPECT_EQ(rowsOf(session), (RowIndices{0, 1, 2, 3, 4}));
}

TEST_F(WindowSessionTest, AFailingRunReportsTheErrorAndTheSessionBecomesIdle) {
    load(citiesPath);
    // Thrown on the worker thread, at the gate. The session words a memory failure itself, while
    // the text of the runtime_error further down is shown as it stands.
    gate.fail(kind(Run::filter), [] { throw std::bad_alloc(); });
    session.setSearch(QStringLiteral("o"), false);
    ASSERT_TRUE(waitForIdle(session));
    ASSERT_TRUE(state().errorMessage);
    EXPECT_EQ(*state().errorMessage, QStringLiteral("Not enough memory to filter and sort the rows."));
    EXPECT_EQ(rowsOf(session), (RowIndices{0, 1, 2, 3}));  // the rows shown stay as they were
    session.clearError();

    // Takes the filter failure away, so that the load's own error is the only one left to see.
    gate.reset();
    gate.fail(kind(Run::load), [] { throw std::runtime_error("disk on fire"); });
    load(citiesPath);
    EXPECT_FALSE(state().isLoading);
    EXPECT_EQ(*state().errorMessage, QStringLiteral("disk on fire"));
}

TEST_F(WindowSessionTest, PendingQueriesAndStatisticsAreFlaggedUntilTheirNewestRunEnds) {
    load(citiesPath);
    EXPECT_FALSE(state().isQuerying);
    EXPECT_FALSE(state().isComputingStats);

    // A query that fails ends its pending state like one that succeeds.
    gate.fail(kind(Run::filter), [] { throw std::bad_alloc(); });
    session.setSearch(QStringLiteral("o"), false);
    // Flagged as soon as the search is set, before the run has had a chance to fail.
    EXPECT_TRUE(state().isQuerying);
    EXPECT_TRUE(state().isComputingStats);  // column 0 is profiled over the new rows
    ASSERT_TRUE(waitForIdle(session));
    EXPECT_FALSE(state().isQuerying);
    EXPECT_FALSE(state().isComputingStats);
    session.clearError();
    gate.reset();
    session.setSearch(QString(), false);
    ASSERT_TRUE(waitForIdle(session));

    // A new dataset makes the runs for the old one stale and ends their pending state.
    gate.hold(kind(Run::filter));
    gate.hold(kind(Run::stats));
    session.toggleSort(1);
    session.selectColumn(2);
    EXPECT_TRUE(state().isQuerying);
    EXPECT_TRUE(state().isComputingStats);
    session.loadFile(citiesPath);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !state().isLoading; }));
    // Both old runs are still held at this point, so the flags ended because of the new dataset
    // and not because the runs did.
    EXPECT_FALSE(state().isQuerying);
    EXPECT_FALSE(state().isComputingStats);
    gate.releaseAll();
    ASSERT_TRUE(waitForIdle(session));
    EXPECT_FALSE(state().isQuerying);
    // The held sort belonged to the old dataset, so the rows are in file order.
    EXPECT_EQ(rowsOf(session), (RowIndices{0, 1, 2, 3}));
}

TEST(WindowSessionLifetime, DestroyingTheSessionDuringRunsWaitsForThemAndAppliesNothing) {
    TempDir dir;
    const std::string path = dir.write("cities.csv", kCities);
    // Declared outside the session's block, so the gate outlives the session and the thread that
    // releases its runs.
    TestRunGate gate;
    const auto started = [&] { return gate.started(QStringLiteral("load")) + gate.started(QStringLiteral("filter")); };
    int startedBefore = 0;
    {
        auto session = std::make_unique<WindowSession>();
        session->loadFile(path);
        ASSERT_TRUE(waitForIdle(*session));
        // The first load has already gone through the gate, so later counts are taken from this
        // base.
        startedBefore = started();
        gate.hold(QStringLiteral("load"));
        gate.hold(QStringLiteral("filter"));
        for (const char* search : {"a", "b", "c", "d", "e", "f", "g", "h"}) session->setSearch(search, false);
        session->loadFile(path);
        // At least two runs must have reached the gate, so the session is destroyed with work
        // really under way.
        ASSERT_TRUE(QTest::qWaitFor([&] { return started() - startedBefore >= 2; }));
        // Let the held runs go a moment after the session starts going.
        std::thread release([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            gate.releaseAll();
        });
        session.reset();
        // The thread uses the gate by reference and must have ended before its std::thread object
        // goes, or the program would be terminated.
        release.join();
    }
    // Queued runs never started: only those already running when the session went ran.
    EXPECT_LT(started() - startedBefore, 10);
    // Runs the event loop, so a result still queued for the destroyed session would be delivered
    // now and not after the test.
    QTest::qWait(50);  // nothing arrives for the session that is gone
}
}  // namespace
