// Window benchmark on the offscreen platform, against the engine's own load time.
//
//   window_bench FILE [RUNS]
//
// 1. Load: the median time of TabularEngine::loadFile(FILE) in this process (what the CLI's
//    load costs), the same load followed by the profile of column 0 (the engine work the window's
//    load run does), and the median time from ContentView::loadFile(FILE) to the end of the first
//    frame in which the table shows the file's rows. Target: first frame <= load + 100 ms. The
//    window's own share is the first frame less the load and profile; frame_after_install_ms is
//    the part from the moment the load run's result reaches the window to the frame's end.
// 2. Responsiveness: while the window filters (one search character, then two more typed at
//    once, then a sort, then column filter chips added, edited, removed and cleared, a column
//    hidden and every column shown again), a 1 ms heartbeat timer runs on the GUI thread; the
//    longest gap between two beats is the longest stall. Target: < 16 ms.
//
// Output: one "name value" line per figure, then the verdicts.
#include <QApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QTableView>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/window/ContentView.h"
#include "app/window/WindowSession.h"
#include "app/table/TableWorkspaceView.h"
#include "engine/formats/TabularEngine.h"
#include "engine/operations/ColumnStatistics.h"
#include "BenchSupport.h"
#include "BenchTiming.h"

namespace {
using BenchSupport::Clock;
using BenchSupport::median;
using BenchSupport::millisecondsSince;

// Spins the event loop until `done` holds.
template <typename Predicate>
void spinUntil(Predicate done) {
    while (!done()) QCoreApplication::processEvents(QEventLoop::AllEvents);
}

// Notes the end of the first frame that paints the table after the dataset is installed.
class FirstTableFrame : public QObject {
public:
    FirstTableFrame(ContentView& view, TableWorkspaceView* table) : view_(view), table_(table) {
        qApp->installEventFilter(this);
    }
    ~FirstTableFrame() override { qApp->removeEventFilter(this); }
    bool finished() const { return finished_; }
    Clock::time_point finishedAt() const { return finishedAt_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Paint || painted_ || !view_.state().dataset) return false;
        auto* widget = qobject_cast<QWidget*>(watched);
        if (widget && (widget == table_ || table_->isAncestorOf(widget))) {
            painted_ = true;
            // The frame ends once every paint of this pass has run.
            QTimer::singleShot(0, this, [this] {
                finishedAt_ = Clock::now();
                finished_ = true;
            });
        }
        return false;
    }

private:
    ContentView& view_;
    TableWorkspaceView* table_;
    bool painted_ = false;
    bool finished_ = false;
    Clock::time_point finishedAt_;
};

// The longest gap between beats of a 1 ms timer on the GUI thread while `work` runs and the
// window has not yet applied its results.
// The longest gap between beats of a 1 ms timer on the GUI thread while `work` runs and the
// window has not yet applied its results: on the wall clock, and in the GUI thread's own CPU time
// (which leaves out the time a busy machine keeps the thread waiting).
struct Stall {
    double wallMs = 0;
    double cpuMs = 0;
};

Stall longestStallWhile(ContentView& view, const std::function<void()>& work) {
    QTimer heartbeat;
    heartbeat.setTimerType(Qt::PreciseTimer);
    heartbeat.setInterval(1);
    Clock::time_point last = Clock::now();
    double lastCpu = threadCpuMs();
    Stall longest;
    auto beat = [&] {
        longest.wallMs = std::max(longest.wallMs, millisecondsSince(last));
        longest.cpuMs = std::max(longest.cpuMs, threadCpuMs() - lastCpu);
        last = Clock::now();
        lastCpu = threadCpuMs();
    };
    QObject::connect(&heartbeat, &QTimer::timeout, beat);
    heartbeat.start();
    last = Clock::now();
    lastCpu = threadCpuMs();
    work();
    beat();  // the call itself counts as a stall
    spinUntil([&] { return view.isIdle(); });
    // Let a few more beats run so that the stall applying the last result is seen.
    const Clock::time_point settle = Clock::now();
    spinUntil([&] { return millisecondsSince(settle) > 30; });
    return longest;
}
}  // namespace

int main(int argc, char** argv) {
    BenchSupport::BenchApplication application(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: window_bench FILE [RUNS]\n");
        return 2;
    }
    const std::string path = argv[1];
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;

    std::vector<double> loads;
    std::vector<double> profiledLoads;
    for (int run = 0; run < runs; ++run) {
        const Clock::time_point start = Clock::now();
        DatasetPtr dataset = TabularEngine::loadFile(path);
        loads.push_back(millisecondsSince(start));
        if (dataset->columnCount() > 0) computeColumnStats(*dataset, 0);
        profiledLoads.push_back(millisecondsSince(start));
    }

    std::vector<double> firstFrames;
    std::vector<double> framesAfterInstall;  // from the dataset's installation to the frame's end
    for (int run = 0; run < runs; ++run) {
        ContentView view;
        view.resize(1280, 800);
        view.show();
        spinUntil([&] { return view.isVisible(); });
        const Clock::time_point settle = Clock::now();
        spinUntil([&] { return millisecondsSince(settle) > 50; });
        FirstTableFrame frame(view, view.findChild<TableWorkspaceView*>());
        std::optional<Clock::time_point> installedAt;  // the load run's result reached the window
        QObject::connect(&view, &ContentView::stateChanged, [&] {
            if (!installedAt && view.state().dataset) installedAt = Clock::now();
        });
        const Clock::time_point start = Clock::now();
        view.loadFile(QUrl::fromLocalFile(QString::fromStdString(path)));
        spinUntil([&] { return frame.finished(); });
        firstFrames.push_back(std::chrono::duration<double, std::milli>(frame.finishedAt() - start).count());
        framesAfterInstall.push_back(
            std::chrono::duration<double, std::milli>(frame.finishedAt() - *installedAt).count());
        spinUntil([&] { return view.isIdle(); });
    }

    ContentView view;
    view.resize(1280, 800);
    view.show();
    view.loadFile(QUrl::fromLocalFile(QString::fromStdString(path)));
    spinUntil([&] { return view.state().dataset != nullptr && view.isIdle(); });
    const Stall oneCharacter = longestStallWhile(view, [&] { view.setSearchQuery(QStringLiteral("b")); });
    const Stall typing = longestStallWhile(view, [&] {
        view.setSearchQuery(QStringLiteral("be"));
        view.setSearchQuery(QStringLiteral("ber"));
    });
    const Stall sort = longestStallWhile(view, [&] { view.toggleSort(1); });
    const Stall clear = longestStallWhile(view, [&] { view.setSearchQuery(QString()); });

    // Column filter chips: add one, add a second (it narrows the first one's rows), edit it,
    // remove the first, clear them all; then hide a column and show every column again.
    const auto chip = [](std::int64_t column, FilterOperator op, std::string value, std::string upper = {}) {
        ColumnFilter filter;
        filter.column = column;
        filter.op = op;
        filter.value = std::move(value);
        filter.upperValue = std::move(upper);
        return filter;
    };
    WindowSession& session = view.session();
    const ColumnFilter carrier = chip(4, FilterOperator::contains, "fed");
    const Stall addChip = longestStallWhile(view, [&] { session.setColumnFilters({carrier}); });
    const Stall secondChip = longestStallWhile(view, [&] {
        session.setColumnFilters({carrier, chip(7, FilterOperator::between, "10", "20")});
    });
    const Stall editChip = longestStallWhile(view, [&] {
        session.setColumnFilters({carrier, chip(7, FilterOperator::between, "10", "30")});
    });
    const Stall removeChip =
        longestStallWhile(view, [&] { session.setColumnFilters({chip(7, FilterOperator::between, "10", "30")}); });
    const Stall clearChips = longestStallWhile(view, [&] { session.setColumnFilters({}); });
    auto* table = view.findChild<TableWorkspaceView*>();
    const Stall hide = longestStallWhile(view, [&] { table->hideColumn(1); });
    const Stall showAll = longestStallWhile(view, [&] {
        for (int section = 0; section < table->tableView()->horizontalHeader()->count(); ++section)
            table->tableView()->horizontalHeader()->showSection(section);
    });
    const Stall chips[] = {addChip, secondChip, editChip, removeChip, clearChips, hide, showAll};

    const double load = median(loads);
    const double profiledLoad = median(profiledLoads);
    const double first = median(firstFrames);
    double stall = std::max({oneCharacter.wallMs, typing.wallMs, sort.wallMs, clear.wallMs});
    double stallCpu = std::max({oneCharacter.cpuMs, typing.cpuMs, sort.cpuMs, clear.cpuMs});
    for (const Stall& each : chips) {
        stall = std::max(stall, each.wallMs);
        stallCpu = std::max(stallCpu, each.cpuMs);
    }
    std::printf("rows %lld\n", static_cast<long long>(view.state().dataset->rowCount()));
    std::printf("engine_load_ms %.1f\n", load);
    std::printf("engine_load_and_profile_ms %.1f\n", profiledLoad);
    std::printf("first_frame_ms %.1f\n", first);
    std::printf("window_share_ms %.1f\n", first - profiledLoad);
    std::printf("frame_after_install_ms %.1f\n", median(framesAfterInstall));
    const auto printStall = [](const char* name, const Stall& value) {
        std::printf("stall_%s_ms %.1f (GUI-thread CPU %.1f)\n", name, value.wallMs, value.cpuMs);
    };
    printStall("one_character", oneCharacter);
    printStall("typing", typing);
    printStall("sort", sort);
    printStall("clear", clear);
    printStall("add_chip", addChip);
    printStall("second_chip", secondChip);
    printStall("edit_chip", editChip);
    printStall("remove_chip", removeChip);
    printStall("clear_chips", clearChips);
    printStall("hide_column", hide);
    printStall("show_columns", showAll);
    std::printf("stall_max_ms %.1f\n", stall);
    std::printf("stall_max_cpu_ms %.1f\n", stallCpu);
    std::printf("first frame %.1f ms vs load %.1f ms + 100 ms: %s\n", first, load, first <= load + 100 ? "ok" : "OVER");
    std::printf("longest GUI stall %.1f ms (target < 16 ms): %s\n", stall, stall < 16 ? "ok" : "OVER");
    return 0;
}
