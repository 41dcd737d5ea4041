// TableScrollBench: scrolls the table workspace over a 1,000,000-row dataset from the top to the
// bottom, one page per step, on the offscreen platform. Each step moves the scroll bar and paints
// the viewport synchronously; the bench prints the 50th/99th percentile and the worst step time
// (target: 99th percentile under 8 ms) and the resident memory at the start, middle and end
// (target: flat, since only the dataset's bounded row cache grows), and the time to reload a new
// row list of the same length.
//
//     build/table_scroll_bench [ROWS]        (QT_QPA_PLATFORM=offscreen is set when unset)
#include <QApplication>
#include <QScrollBar>
#include <QTableView>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <numeric>
#include <unistd.h>
#include <vector>

#include "app/table/TableWorkspaceView.h"
#include "BenchTiming.h"
#include "engine/formats/SampleDatasetGenerator.h"

namespace {
// Resident set size of this process in MiB.
double residentMiB() {
    long pages = 0, resident = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(statm);
    }
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}
}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const std::int64_t rows = argc > 1 ? std::atoll(argv[1]) : 1000000;

    const DatasetPtr dataset = SampleDatasetGenerator::generateLogisticsDataset(rows);
    auto displayed = std::make_shared<RowIndices>(static_cast<std::size_t>(dataset->rowCount()));
    std::iota(displayed->begin(), displayed->end(), 0);

    TableWorkspaceView view;
    view.resize(1400, 900);
    view.setState(dataset, displayed, 1, 0, std::nullopt, true);
    view.show();
    QApplication::processEvents();
    QTableView* table = view.tableView();
    QScrollBar* scroll = table->verticalScrollBar();
    table->viewport()->repaint();

    const double startMiB = residentMiB();
    double middleMiB = 0;
    std::vector<double> stepMs;
    std::vector<double> cpuMs;
    cpuMs.reserve(static_cast<std::size_t>(scroll->maximum() / std::max(scroll->pageStep(), 1) + 2));
    stepMs.reserve(static_cast<std::size_t>(scroll->maximum() / std::max(scroll->pageStep(), 1) + 2));
    using Clock = std::chrono::steady_clock;
    while (scroll->value() < scroll->maximum()) {
        const auto start = Clock::now();
        const double cpuStart = threadCpuMs();
        scroll->triggerAction(QAbstractSlider::SliderPageStepAdd);
        table->viewport()->repaint();
        stepMs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        cpuMs.push_back(threadCpuMs() - cpuStart);
        if (middleMiB == 0 && scroll->value() >= scroll->maximum() / 2) middleMiB = residentMiB();
    }
    const double endMiB = residentMiB();

    std::printf("table scroll: %lld rows, %zu page steps of %d px, %lld cached rows at the end\n",
                static_cast<long long>(rows), stepMs.size(), scroll->pageStep(),
                static_cast<long long>(dataset->cachedRowCount()));
    std::printf("step time: p50 %.3f ms, p99 %.3f ms, max %.3f ms (target p99 < 8 ms)\n", percentile(stepMs, 0.5),
                percentile(stepMs, 0.99), *std::max_element(stepMs.begin(), stepMs.end()));
    std::printf("main-thread CPU per step: p50 %.3f ms, p99 %.3f ms\n", percentile(cpuMs, 0.5), percentile(cpuMs, 0.99));
    // A new row list of the same length (a new filter result, say): the reload the window causes.
    auto reversed = std::make_shared<RowIndices>(displayed->rbegin(), displayed->rend());
    const auto reloadStart = Clock::now();
    view.setState(dataset, reversed, 2, 0, std::nullopt, true);
    table->viewport()->repaint();
    const double reloadMs = std::chrono::duration<double, std::milli>(Clock::now() - reloadStart).count();
    std::printf("reload of a new %lld-row list and repaint: %.2f ms\n", static_cast<long long>(rows), reloadMs);
    std::printf("resident memory: start %.1f MiB, middle %.1f MiB, end %.1f MiB\n", startMiB, middleMiB, endMiB);
    return 0;
}
