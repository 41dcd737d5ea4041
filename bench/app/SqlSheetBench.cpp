// SqlSheetBench: the SQL sheet over the 1,000,000-row sample on the offscreen platform. It runs
// "SELECT * FROM data LIMIT 10000" through the Run button several times and measures, for each
// run, the time from the result reaching the grid's model to the end of the grid's first paint
// with rows (target: under 50 ms), and the whole click-to-rows time less the engine's own time
// (an upper bound that adds the hand-over to and from the query thread). Then it scrolls the
// 10,000 rows from top to bottom in page steps and in 3-row wheel steps, painting each step
// synchronously, and prints the step-time percentiles (target: p99 under 8 ms).
//
//     build/bench/sql_sheet_bench [ROWS] [RUNS]     (QT_QPA_PLATFORM=offscreen is set when unset)
#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <optional>
#include <vector>

#include "BenchSupport.h"
#include "engine/formats/SampleDatasetGenerator.h"
#include "sheets/sql/SQLQuerySheetView.h"
#include "ui/Localization.h"

namespace {
using Clock = std::chrono::steady_clock;

double msBetween(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

double percentile(std::vector<double> values, double share) {
    std::sort(values.begin(), values.end());
    return values[static_cast<std::size_t>(share * static_cast<double>(values.size() - 1))];
}

// Notes when a new result reaches the grid's model, and when the grid's viewport has finished
// its first paint after that: the filter paints the event itself, so the time taken afterwards
// includes the whole paint.
class FirstPaintWatch : public QObject {
public:
    explicit FirstPaintWatch(QTableView* grid) : grid_(grid) {
        grid->viewport()->installEventFilter(this);
        connect(grid->model(), &QAbstractItemModel::modelReset, this, [this] { arrived_ = Clock::now(); });
    }

    void reset() {
        arrived_.reset();
        painted_.reset();
    }
    const std::optional<Clock::time_point>& arrived() const { return arrived_; }
    const std::optional<Clock::time_point>& painted() const { return painted_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Paint || inside_ || !arrived_ || painted_ || grid_->model()->rowCount() == 0) {
            return false;
        }
        inside_ = true;
        QCoreApplication::sendEvent(watched, event);
        inside_ = false;
        painted_ = Clock::now();
        return true;
    }

private:
    QTableView* grid_;
    bool inside_ = false;
    std::optional<Clock::time_point> arrived_;  // the newest result's model reset
    std::optional<Clock::time_point> painted_;  // the end of the first paint after it
};

QPushButton* buttonWithText(QWidget* parent, const QString& text) {
    for (auto* button : parent->findChildren<QPushButton*>()) {
        if (button->text() == text) return button;
    }
    return nullptr;
}

// Engine time in ms from the status line "N rows in X ms (capped)".
double engineMs(const QString& status) {
    const qsizetype in = status.indexOf(QStringLiteral(" rows in "));
    return status.mid(in + 9).section(QLatin1Char(' '), 0, 0).toDouble();
}

// CPU time of the calling thread in milliseconds; on a busy machine it shows the step's own cost.
double threadCpuMs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

// Scrolls the grid from top to bottom, `repeat` slider actions per step, painting each step;
// prints the wall-clock and GUI-thread CPU percentiles of a step.
void scrollSteps(const char* name, QTableView* grid, QAbstractSlider::SliderAction action, int repeat) {
    QScrollBar* scroll = grid->verticalScrollBar();
    scroll->setValue(0);
    grid->viewport()->repaint();
    std::vector<double> steps;
    std::vector<double> cpu;
    while (scroll->value() < scroll->maximum()) {
        const auto start = Clock::now();
        const double cpuStart = threadCpuMs();
        for (int i = 0; i < repeat; ++i) scroll->triggerAction(action);
        grid->viewport()->repaint();
        steps.push_back(msBetween(start, Clock::now()));
        cpu.push_back(threadCpuMs() - cpuStart);
    }
    std::printf(
        "%s: %zu steps, p50 %.3f ms, p99 %.3f ms, max %.3f ms (target p99 < 8 ms); GUI-thread CPU p50 %.3f ms, "
        "p99 %.3f ms\n",
        name, steps.size(), percentile(steps, 0.5), percentile(steps, 0.99),
        *std::max_element(steps.begin(), steps.end()), percentile(cpu, 0.5), percentile(cpu, 0.99));
}
}  // namespace

int main(int argc, char** argv) {
    BenchSupport::BenchApplication application(argc, argv);
    const std::int64_t rows = argc > 1 ? std::atoll(argv[1]) : 1000000;
    const int runs = argc > 2 ? std::atoi(argv[2]) : 5;

    const DatasetPtr dataset = SampleDatasetGenerator::generateLogisticsDataset(rows);
    auto* sheet = new SQLQuerySheetView(SheetContext{dataset}, nullptr);
    sheet->resize(1200, 800);
    sheet->show();
    QApplication::processEvents();

    auto* editor = sheet->findChild<QPlainTextEdit*>();
    auto* status = sheet->findChild<QLabel*>(QStringLiteral("sqlStatus"));
    auto* grid = sheet->findChild<QTableView*>(QStringLiteral("sqlResultGrid"));
    QPushButton* run = buttonWithText(sheet, Localization::text("sql.run"));
    editor->setPlainText(QStringLiteral("SELECT * FROM data LIMIT 10000"));

    FirstPaintWatch watch(grid);

    std::vector<double> arrivalToPaint;
    std::vector<double> clickToPaintLessEngine;
    for (int i = 0; i < runs; ++i) {
        watch.reset();
        const auto clicked = Clock::now();
        run->click();
        while (!watch.painted()) QApplication::processEvents(QEventLoop::AllEvents, 1);
        const double engine = engineMs(status->text());
        arrivalToPaint.push_back(msBetween(*watch.arrived(), *watch.painted()));
        clickToPaintLessEngine.push_back(msBetween(clicked, *watch.painted()) - engine);
        std::printf(
            "run %d: engine %.1f ms, model reset to first paint %.2f ms, click to first paint less engine %.2f ms\n",
            i + 1, engine, arrivalToPaint.back(), clickToPaintLessEngine.back());
    }
    std::printf(
        "%lld-row sample, %d rows shown, %d columns: model reset to first rows painted p50 %.2f ms, max %.2f ms "
        "(target < 50 ms); click to first rows less engine time p50 %.2f ms, max %.2f ms\n",
        static_cast<long long>(rows), grid->model()->rowCount(), grid->model()->columnCount(),
        percentile(arrivalToPaint, 0.5), *std::max_element(arrivalToPaint.begin(), arrivalToPaint.end()),
        percentile(clickToPaintLessEngine, 0.5),
        *std::max_element(clickToPaintLessEngine.begin(), clickToPaintLessEngine.end()));

    scrollSteps("page scroll", grid, QAbstractSlider::SliderPageStepAdd, 1);
    scrollSteps("wheel scroll (3 single steps)", grid, QAbstractSlider::SliderSingleStepAdd, 3);
    delete sheet;
    return 0;
}
