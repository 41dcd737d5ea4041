// TableScrollBench: scrolls the table workspace over a file's rows from the top to the bottom,
// one page per step (at most 30,000 steps: longer tables in three blocks, at the top, the middle
// and the bottom), on the offscreen platform. Each step moves the scroll bar and paints the
// viewport synchronously; the bench prints the 50th/99th percentile and the worst step time
// (target: 99th percentile under 8 ms) and the resident memory at the start, middle and end
// (target: flat, since only the dataset's bounded row cache grows). Then it times the reloads a
// window causes, each with the repaint that follows (target: under 16 ms): a new list of every
// row, a search's short list, and back to every row in file order (the search cleared).
//
// Options after FILE: `--freeze N` freezes the first N columns, so each step paints the frozen
// columns' view too; `--highlight TEXT` (plain) or `--highlight-regex PATTERN` tints the matches
// in every shown cell. Both measure what they add to the same steps.
//
//     build/bench/table_scroll_bench [FILE [--freeze N] [--highlight TEXT | --highlight-regex PATTERN]]
//                                    (no FILE, or "-": a generated 1,000,000-row sample;
//                                     QT_QPA_PLATFORM=offscreen is set when unset)
#include <QApplication>
#include <cstdlib>
#include <string>
#include <QScrollBar>
#include <QTableView>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <numeric>
#include <unistd.h>
#include <vector>

#include "BenchSupport.h"
#include "app/table/TableWorkspaceView.h"
#include "BenchTiming.h"
#include "engine/formats/SampleDatasetGenerator.h"
#include "engine/formats/TabularEngine.h"

namespace {
using Clock = std::chrono::steady_clock;

// Resident set size of this process in MiB.
double residentMiB() {
    long pages = 0, resident = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(statm);
    }
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

double millisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}
}  // namespace

int main(int argc, char** argv) {
    BenchSupport::BenchApplication application(argc, argv);
    const bool fromFile = argc > 1 && std::string(argv[1]) != "-";
    const DatasetPtr dataset =
        fromFile ? TabularEngine::loadFile(argv[1]) : SampleDatasetGenerator::generateLogisticsDataset(1000000);
    int freeze = 0;
    QString highlight;
    bool highlightRegex = false;
    for (int arg = 2; arg + 1 < argc; arg += 2) {
        const std::string option = argv[arg];
        if (option == "--freeze") freeze = std::atoi(argv[arg + 1]);
        if (option == "--highlight" || option == "--highlight-regex") {
            highlight = QString::fromUtf8(argv[arg + 1]);
            highlightRegex = option == "--highlight-regex";
        }
    }
    const std::int64_t rows = dataset->rowCount();
    // Every row in file order, as the window shows a file without a search.
    const RowSelection displayed = RowSelection::allRows(rows);

    TableWorkspaceView view;
    view.resize(1400, 900);
    std::uint64_t version = 1;
    view.setState(dataset, displayed, version, 0, std::nullopt, true);
    view.show();
    QApplication::processEvents();
    view.setFrozenColumnCount(freeze);
    view.setHighlights(highlight, highlightRegex, {});
    QApplication::processEvents();
    QTableView* table = view.tableView();
    // Each step paints what a user sees: the table and, while columns are frozen, their view.
    const auto repaint = [&] {
        table->viewport()->repaint();
        if (QTableView* frozen = view.frozenTableView()) frozen->viewport()->repaint();
    };
    QScrollBar* scroll = view.rowScrollBar();  // the bar over all rows, whether or not the model shows a window
    repaint();

    const double startMiB = residentMiB();
    double middleMiB = 0;
    std::vector<double> stepMs;
    std::vector<double> cpuMs;
    // Up to 30,000 page steps: the whole table when it is that short, else 10,000 steps from the
    // top, from the middle and up to the bottom, so a 10,000,000-row file takes minutes, not hours.
    constexpr int blockSteps = 10000;
    const int page = std::max(scroll->pageStep(), 1);
    const bool whole = scroll->maximum() / page <= 3 * blockSteps;
    const std::vector<int> blockStarts =
        whole ? std::vector<int>{0}
              : std::vector<int>{0, scroll->maximum() / 2, std::max(0, scroll->maximum() - blockSteps * page)};
    for (const int blockStart : blockStarts) {
        scroll->setValue(blockStart);
        repaint();
        for (int step = 0; scroll->value() < scroll->maximum() && (whole || step < blockSteps); ++step) {
            const auto start = Clock::now();
            const double cpuStart = threadCpuMs();
            scroll->triggerAction(QAbstractSlider::SliderPageStepAdd);
            repaint();
            stepMs.push_back(millisecondsSince(start));
            cpuMs.push_back(threadCpuMs() - cpuStart);
            if (middleMiB == 0 && scroll->value() >= scroll->maximum() / 2) middleMiB = residentMiB();
        }
    }
    const double endMiB = residentMiB();

    std::printf("frozen columns: %d, highlight: %s%s\n", view.frozenColumnCount(),
                highlight.isEmpty() ? "none" : highlight.toUtf8().constData(), highlightRegex ? " (regex)" : "");
    std::printf(
        "table scroll: %lld rows, %zu page steps of %d (px, or rows when windowed), %lld cached rows at the end\n",
        static_cast<long long>(rows), stepMs.size(), scroll->pageStep(),
        static_cast<long long>(dataset->cachedRowCount()));
    std::printf("step time: p50 %.3f ms, p99 %.3f ms, max %.3f ms (target p99 < 8 ms)\n", percentile(stepMs, 0.5),
                percentile(stepMs, 0.99), *std::max_element(stepMs.begin(), stepMs.end()));
    std::printf("main-thread CPU per step: p50 %.3f ms, p99 %.3f ms\n", percentile(cpuMs, 0.5),
                percentile(cpuMs, 0.99));

    // The reloads, each timed from the new list's arrival to the end of the repaint.
    // The window frees a replaced list on a pool thread; here the lists stay until the end.
    std::vector<RowSelection> shown{displayed};
    auto reload = [&](RowSelection list) {
        shown.push_back(list);
        const auto start = Clock::now();
        view.setState(dataset, std::move(list), ++version, 0, std::nullopt, true);
        repaint();
        return millisecondsSince(start);
    };
    RowIndices reversed(static_cast<std::size_t>(rows));
    std::iota(reversed.rbegin(), reversed.rend(), std::int64_t{0});
    const double sameLengthMs = reload(RowSelection(std::move(reversed)));
    RowIndices hits;
    for (std::int64_t row = 0; row < rows; row += 1000) hits.push_back(row);
    const std::size_t hitCount = hits.size();
    const double searchMs = reload(RowSelection(std::move(hits)));
    const double clearMs = reload(displayed);
    std::printf("reload_same_length_ms %.2f\n", sameLengthMs);
    std::printf("reload_search_ms %.2f\n", searchMs);
    std::printf("reload_clear_ms %.2f\n", clearMs);
    std::printf(
        "reload of a new %lld-row list %.2f ms, to %zu rows %.2f ms, back to all rows %.2f ms "
        "(target < 16 ms)\n",
        static_cast<long long>(rows), sameLengthMs, hitCount, searchMs, clearMs);
    std::printf("resident memory: start %.1f MiB, middle %.1f MiB, end %.1f MiB\n", startMiB, middleMiB, endMiB);
    return 0;
}
