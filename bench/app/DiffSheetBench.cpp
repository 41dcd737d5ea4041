// DiffSheetBench: the diff sheet on the offscreen platform, comparing the generated 1,000,000-row
// sample with a copy in which 1 % of the rows changed, 0.5 % were removed and 0.5 % added (the
// same copy bench/cases/40-analysis.sh makes). Both files are chosen and compared through the
// sheet's own buttons. The bench prints:
// - the time from the result's arrival on the GUI thread (the list model's reset) until the
//   list has been painted with it (target: under 100 ms);
// - the 50th/99th percentile and the worst time of one page step through the whole list,
//   each step moving the scroll bar and painting the list synchronously (target: p99 < 8 ms).
// A second case compares against a copy with every other row changed (500,000 items) to show
// that the list does not grow with the item count.
//
//     build/bench/diff_sheet_bench [ROWS]        (QT_QPA_PLATFORM=offscreen is set when unset)
#include <QAbstractItemModel>
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QListView>
#include <QPushButton>
#include <QScrollBar>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "BenchSupport.h"
#include "BenchTiming.h"
#include "engine/formats/SampleDatasetGenerator.h"
#include "sheets/diff/CSVDiffView.h"
#include "ui/Localization.h"

namespace {
using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The sample with data row n (1-based): removed when n % 200 == 0; its sixth field set to
// "Changed" when n % changeEvery == changeEvery / 2; and followed by a copy with a new key
// ("N" + id) when n % 200 == 100.
std::string changedCopy(std::string_view sample, int changeEvery) {
    std::string out;
    out.reserve(sample.size() + sample.size() / 100);
    std::size_t start = 0;
    for (std::int64_t line = 0; start < sample.size(); ++line) {
        std::size_t end = sample.find('\n', start);
        if (end == std::string_view::npos) end = sample.size();
        std::string row(sample.substr(start, end - start));
        start = end + 1;
        if (line == 0) {
            out += row + '\n';
            continue;
        }
        if (line % 200 == 0) continue;
        if (line % changeEvery == changeEvery / 2) {
            std::size_t field = 0;
            for (int comma = 0; comma < 5 && field != std::string::npos; ++comma) field = row.find(',', field + 1);
            const std::size_t fieldEnd = row.find(',', field + 1);
            row.replace(field + 1, (fieldEnd == std::string::npos ? row.size() : fieldEnd) - field - 1, "Changed");
        }
        out += row + '\n';
        if (line % 200 == 100) out += 'N' + row + '\n';
    }
    return out;
}

void writeFile(const std::filesystem::path& path, std::string_view bytes) {
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

QPushButton* buttonWithText(const QWidget& root, const char* key) {
    for (QPushButton* button : root.findChildren<QPushButton*>()) {
        if (button->text() == Localization::text(key)) return button;
    }
    std::fprintf(stderr, "no button %s\n", key);
    std::exit(1);
}

void waitForIdle(CSVDiffView& sheet) {
    if (!sheet.isBusy()) return;
    QEventLoop loop;
    QObject::connect(&sheet, &CSVDiffView::idle, &loop, &QEventLoop::quit);
    loop.exec();
}

// Marks the first paint of a widget after arm().
class PaintWatch : public QObject {
public:
    void arm() { painted = false; }
    bool painted = true;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) painted = true;
        return false;
    }
};

void runCase(const char* name, const std::filesystem::path& baseline, const std::filesystem::path& comparison) {
    CSVDiffView sheet(SheetContext{}, nullptr);
    sheet.setAttribute(Qt::WA_DeleteOnClose, false);
    sheet.resize(1100, 800);
    std::filesystem::path next;
    sheet.setFileChooser([&](CSVDiffView::Side, std::function<void(const QString&)> chosen) {
        chosen(QString::fromStdString(next.string()));
    });
    sheet.show();
    QApplication::processEvents();

    next = baseline;
    buttonWithText(sheet, "diff.choose_left")->click();
    waitForIdle(sheet);
    next = comparison;
    buttonWithText(sheet, "diff.choose_right")->click();
    waitForIdle(sheet);

    auto* list = sheet.findChild<QListView*>(QStringLiteral("itemList"));
    PaintWatch watch;
    list->viewport()->installEventFilter(&watch);
    Clock::time_point arrived;
    QObject::connect(list->model(), &QAbstractItemModel::modelAboutToBeReset, [&] {
        arrived = Clock::now();
        watch.arm();
    });
    const auto runStart = Clock::now();
    buttonWithText(sheet, "diff.run")->click();
    // Until the result has arrived and the list has painted it.
    while (!sheet.diffResult() || !watch.painted) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    const double onScreenMs = msSince(arrived);
    const double runMs = std::chrono::duration<double, std::milli>(arrived - runStart).count();
    waitForIdle(sheet);
    const CSVDiffResult& result = *sheet.diffResult();
    // The list lays out long results a batch at a time; the last item placed ends the layout.
    const QModelIndex last = list->model()->index(list->model()->rowCount() - 1, 0);
    while (last.isValid() && list->visualRect(last).isEmpty()) QCoreApplication::processEvents();
    const double laidOutMs = msSince(arrived);

    QScrollBar* scroll = list->verticalScrollBar();
    std::vector<double> stepMs;
    std::vector<double> cpuMs;
    while (scroll->value() < scroll->maximum()) {
        const auto start = Clock::now();
        const double cpuStart = threadCpuMs();
        scroll->triggerAction(QAbstractSlider::SliderPageStepAdd);
        list->viewport()->repaint();
        stepMs.push_back(msSince(start));
        cpuMs.push_back(threadCpuMs() - cpuStart);
    }
    std::printf("%s: %lld items (added %lld, removed %lld, modified %lld, unchanged %lld)\n", name,
                static_cast<long long>(result.items.size()), static_cast<long long>(result.addedCount),
                static_cast<long long>(result.removedCount), static_cast<long long>(result.modifiedCount),
                static_cast<long long>(result.unchangedCount));
    std::printf("  comparison on the pool: %.1f ms (engine %.1f ms)\n", runMs, result.durationMs);
    std::printf(
        "  list on screen %.1f ms after the result arrived (target < 100 ms); all items laid out after %.1f ms\n",
        onScreenMs, laidOutMs);
    if (!stepMs.empty()) {
        std::printf("  scroll: %zu page steps of %d px, p50 %.3f ms, p99 %.3f ms, max %.3f ms (target p99 < 8 ms)\n",
                    stepMs.size(), scroll->pageStep(), percentile(stepMs, 0.5), percentile(stepMs, 0.99),
                    *std::max_element(stepMs.begin(), stepMs.end()));
        std::printf("  GUI-thread CPU per step: p50 %.3f ms, p99 %.3f ms\n", percentile(cpuMs, 0.5),
                    percentile(cpuMs, 0.99));
    }
    // The paint alone: the same page painted again, at the top of the list.
    scroll->setValue(0);
    constexpr int kRepaints = 200;
    const double paintCpuStart = threadCpuMs();
    for (int i = 0; i < kRepaints; ++i) list->viewport()->repaint();
    std::printf("  one page painted again: %.3f ms GUI-thread CPU on average\n",
                (threadCpuMs() - paintCpuStart) / kRepaints);
    std::fflush(stdout);
}
}  // namespace

int main(int argc, char** argv) {
    BenchSupport::BenchApplication application(argc, argv);
    const std::int64_t rows = argc > 1 ? std::atoll(argv[1]) : 1000000;

    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("gridwren-diff-sheet-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    const ByteBuffer sample = SampleDatasetGenerator::generateLogisticsCSVData(rows);
    writeFile(folder / "sample.csv", sample.view());
    writeFile(folder / "changed.csv", changedCopy(sample.view(), 100));
    writeFile(folder / "half_changed.csv", changedCopy(sample.view(), 2));

    runCase("1 % changed, 0.5 % removed, 0.5 % added", folder / "sample.csv", folder / "changed.csv");
    runCase("every other row changed", folder / "sample.csv", folder / "half_changed.csv");
    std::filesystem::remove_all(folder);
    return 0;
}
