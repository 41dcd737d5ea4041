// Export sheet benchmark on the offscreen platform, against the command-line export.
//
//   export_sheet_bench [FILE [RUNS [CLI]]]
//
// FILE defaults to a generated sample of 1,000,000 rows; CLI to the gridwren-cli built beside
// this program. Each run, alternately:
// 1. `gridwren-cli export FILE --output OUT` as a whole process (load included);
// 2. the export sheet over the loaded FILE with every row displayed: "Export" pressed, the
//    destination answered, until the sheet shows its message. Meanwhile a 1 ms heartbeat timer on
//    the GUI thread measures the longest stall, and the peak resident memory is compared with the
//    memory before the run (the kernel's high-water mark is reset first). The same heartbeat then
//    runs as long again with the sheet idle: the stalls a busy machine causes on its own.
// Targets: sheet <= 1.1 x the CLI (medians), longest stall < 16 ms, peak growth < 64 MiB.
#include <QApplication>
#include <QDir>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <numeric>
#include <string>
#include <vector>

#include "engine/formats/SampleDatasetGenerator.h"
#include "engine/formats/TabularEngine.h"
#include "sheets/export/ExportSplitSheetView.h"
#include "ui/Localization.h"
#include "BenchSupport.h"

namespace {
using BenchSupport::Clock;
using BenchSupport::median;
using BenchSupport::millisecondsSince;

// A line of /proc/self/status in KiB, e.g. "VmHWM" (peak resident) or "VmRSS".
long statusKiB(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string prefix = std::string(field) + ":";
    while (std::getline(status, line)) {
        if (line.rfind(prefix, 0) == 0) return std::stol(line.substr(prefix.size()));
    }
    return -1;
}

// Makes the kernel's peak-resident figure start again from the current size.
void resetPeakMemory() { std::ofstream("/proc/self/clear_refs") << "5"; }

// A 1 ms timer on the GUI thread; the longest gap between two beats is the longest stall.
class Heartbeat {
public:
    Heartbeat() {
        timer_.setTimerType(Qt::PreciseTimer);
        timer_.setInterval(1);
        QObject::connect(&timer_, &QTimer::timeout, [this] { beat(); });
    }
    void start() {
        last_ = Clock::now();
        timer_.start();
    }
    // Counts the time since the last beat as a gap (a call that blocked the loop) and restarts.
    void beat() {
        longestGapMs_ = std::max(longestGapMs_, millisecondsSince(last_));
        last_ = Clock::now();
    }
    double longestGapMs() const { return longestGapMs_; }

private:
    QTimer timer_;
    Clock::time_point last_;
    double longestGapMs_ = 0;
};

struct SheetRun {
    double milliseconds = 0;
    double longestStallMs = 0;
    double idleStallMs = 0;  // the same heartbeat with the sheet idle for as long: the machine's own noise
    double peakGrowthMiB = 0;
};

void spinFor(double milliseconds) {
    const Clock::time_point start = Clock::now();
    while (millisecondsSince(start) < milliseconds) QCoreApplication::processEvents(QEventLoop::AllEvents);
}

SheetRun exportThroughTheSheet(const DatasetPtr& dataset, const QString& destination) {
    QWidget window;
    window.resize(900, 600);
    window.show();
    // Every row in file order, as the window hands them over without a search.
    auto* sheet = new ExportSplitSheetView(SheetContext{dataset, RowSelection::allRows(dataset->rowCount())}, &window);
    sheet->setDestinationChooser([destination](const QString&) { return destination; });
    sheet->open();
    QPushButton* run = nullptr;
    for (QPushButton* button : sheet->findChildren<QPushButton*>()) {
        if (button->text() == Localization::text("export.run")) run = button;
    }
    spinFor(100);  // a user presses the button after the sheet has painted
    bool finished = false;
    QObject::connect(sheet, &ExportSplitSheetView::exportFinished, [&finished] { finished = true; });

    SheetRun result;
    Heartbeat heartbeat;
    const long residentBefore = statusKiB("VmRSS");
    resetPeakMemory();
    heartbeat.start();
    const Clock::time_point start = Clock::now();
    run->click();
    heartbeat.beat();  // the click itself
    while (!finished) QCoreApplication::processEvents(QEventLoop::AllEvents);
    result.milliseconds = millisecondsSince(start);
    spinFor(30);  // the paint that shows the message
    result.longestStallMs = heartbeat.longestGapMs();
    Heartbeat idle;
    idle.start();
    spinFor(result.milliseconds);
    result.idleStallMs = idle.longestGapMs();
    result.peakGrowthMiB = static_cast<double>(statusKiB("VmHWM") - residentBefore) / 1024.0;
    delete sheet;
    return result;
}

double exportThroughTheCli(const QString& cli, const QString& file, const QString& destination) {
    QProcess process;
    const Clock::time_point start = Clock::now();
    process.start(cli, {QStringLiteral("export"), file, QStringLiteral("--output"), destination});
    process.waitForFinished(-1);
    const double milliseconds = millisecondsSince(start);
    if (process.exitCode() != 0) {
        std::fprintf(stderr, "gridwren-cli failed: %s\n", process.readAllStandardError().constData());
        std::exit(1);
    }
    return milliseconds;
}
}  // namespace

int main(int argc, char** argv) {
    BenchSupport::BenchApplication application(argc, argv);

    QTemporaryDir work;
    QString file = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    const QString cli = argc > 3
                            ? QString::fromLocal8Bit(argv[3])
                            : QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../gridwren-cli"));
    if (file.isEmpty()) {
        file = work.filePath(QStringLiteral("sample_1m.csv"));
        const ByteBuffer bytes = SampleDatasetGenerator::generateLogisticsCSVData(1000000);
        std::ofstream(file.toStdString(), std::ios::binary)
            .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    const DatasetPtr dataset = TabularEngine::loadFile(file.toStdString());
    const QString cliOutput = work.filePath(QStringLiteral("cli.csv"));
    const QString sheetOutput = work.filePath(QStringLiteral("sheet.csv"));
    exportThroughTheCli(cli, file, cliOutput);  // warms the page cache for both

    std::vector<double> cliTimes, sheetTimes;
    double longestStall = 0, idleStall = 0, peakGrowth = 0;
    for (int run = 0; run < runs; ++run) {
        cliTimes.push_back(exportThroughTheCli(cli, file, cliOutput));
        const SheetRun sheet = exportThroughTheSheet(dataset, sheetOutput);
        sheetTimes.push_back(sheet.milliseconds);
        longestStall = std::max(longestStall, sheet.longestStallMs);
        idleStall = std::max(idleStall, sheet.idleStallMs);
        peakGrowth = std::max(peakGrowth, sheet.peakGrowthMiB);
    }
    std::ifstream cliBytes(cliOutput.toStdString(), std::ios::binary);
    std::ifstream sheetBytes(sheetOutput.toStdString(), std::ios::binary);
    const bool same = std::equal(std::istreambuf_iterator<char>(cliBytes), std::istreambuf_iterator<char>(),
                                 std::istreambuf_iterator<char>(sheetBytes), std::istreambuf_iterator<char>());

    const double cliMs = median(cliTimes), sheetMs = median(sheetTimes);
    std::printf("rows %lld\n", static_cast<long long>(dataset->rowCount()));
    std::printf("cli_export_ms %.1f\n", cliMs);
    std::printf("sheet_export_ms %.1f\n", sheetMs);
    std::printf("ratio %.2f\n", sheetMs / cliMs);
    std::printf("stall_max_ms %.1f\n", longestStall);
    std::printf("stall_max_idle_ms %.1f\n", idleStall);
    std::printf("peak_growth_mib %.1f\n", peakGrowth);
    std::printf("same bytes as the CLI: %s\n", same ? "yes" : "NO");
    std::printf("sheet %.1f ms vs CLI %.1f ms (target <= 1.1x): %s\n", sheetMs, cliMs,
                sheetMs <= 1.1 * cliMs ? "ok" : "OVER");
    std::printf("longest GUI stall %.1f ms (target < 16 ms): %s\n", longestStall, longestStall < 16 ? "ok" : "OVER");
    std::printf("peak memory growth %.1f MiB (target < 64 MiB): %s\n", peakGrowth, peakGrowth < 64 ? "ok" : "OVER");
    return same ? 0 : 1;
}
