// Export sheet benchmark on the offscreen platform, against the command-line export.
//
//   export_sheet_bench [FILE [RUNS [CLI]]]
//
// FILE defaults to a generated sample of 1,000,000 rows; CLI to the gridwren-cli built beside
// this program. Each run, alternately:
// 1. `gridwren-cli export FILE --output OUT` as a whole process (load included);
// 2. the export sheet over the loaded FILE with every row displayed: "Export" pressed, the
//    destination answered, until the sheet shows its message. Meanwhile a 1 ms heartbeat timer on
//    the GUI thread measures the longest stall and the GUI thread's own CPU time within a stall,
//    and the peak resident memory is compared with the memory before the run (the kernel's
//    high-water mark is reset first).
// Targets: sheet <= 1.1 x the CLI (medians), longest stall < 16 ms, peak growth < 64 MiB.
#include <QApplication>
#include <QDir>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <ctime>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <numeric>
#include <string>
#include <vector>

#include "engine/formats/SampleDatasetGenerator.h"
#include "engine/formats/TabularEngine.h"
#include "sheets/ExportSplitSheetView.h"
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

// Milliseconds of CPU time the calling thread has used.
double threadCpuMilliseconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

// A 1 ms timer on the GUI thread. The longest gap between two beats is the longest stall; the
// GUI thread's CPU time within that kind of gap tells its own work from time the busy machine
// gave to other processes.
class Heartbeat {
public:
    Heartbeat() {
        timer_.setTimerType(Qt::PreciseTimer);
        timer_.setInterval(1);
        QObject::connect(&timer_, &QTimer::timeout, [this] { beat(); });
    }
    void start() {
        restart();
        timer_.start();
    }
    // Counts the time since the last beat as a gap (a call that blocked the loop), then restarts.
    void beat() {
        longestGapMs_ = std::max(longestGapMs_, millisecondsSince(last_));
        longestBusyMs_ = std::max(longestBusyMs_, threadCpuMilliseconds() - lastCpu_);
        restart();
    }
    double longestGapMs() const { return longestGapMs_; }
    double longestBusyMs() const { return longestBusyMs_; }

private:
    void restart() {
        last_ = Clock::now();
        lastCpu_ = threadCpuMilliseconds();
    }

    QTimer timer_;
    Clock::time_point last_;
    double lastCpu_ = 0;
    double longestGapMs_ = 0;
    double longestBusyMs_ = 0;
};

struct SheetRun {
    double milliseconds = 0;
    double longestStallMs = 0;
    double longestBusyMs = 0;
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
    auto rows = std::make_shared<RowIndices>(static_cast<std::size_t>(dataset->rowCount()));
    std::iota(rows->begin(), rows->end(), 0);
    auto* sheet = new ExportSplitSheetView(SheetContext{dataset, rows}, &window);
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
    result.longestBusyMs = heartbeat.longestBusyMs();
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
    const QString cli = argc > 3 ? QString::fromLocal8Bit(argv[3])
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
    double longestStall = 0, longestBusy = 0, peakGrowth = 0;
    for (int run = 0; run < runs; ++run) {
        cliTimes.push_back(exportThroughTheCli(cli, file, cliOutput));
        const SheetRun sheet = exportThroughTheSheet(dataset, sheetOutput);
        sheetTimes.push_back(sheet.milliseconds);
        longestStall = std::max(longestStall, sheet.longestStallMs);
        longestBusy = std::max(longestBusy, sheet.longestBusyMs);
        peakGrowth = std::max(peakGrowth, sheet.peakGrowthMiB);
    }
    std::ifstream cliBytes(cliOutput.toStdString(), std::ios::binary), sheetBytes(sheetOutput.toStdString(), std::ios::binary);
    const bool same = std::equal(std::istreambuf_iterator<char>(cliBytes), std::istreambuf_iterator<char>(),
                                 std::istreambuf_iterator<char>(sheetBytes), std::istreambuf_iterator<char>());

    const double cliMs = median(cliTimes), sheetMs = median(sheetTimes);
    std::printf("rows %lld\n", static_cast<long long>(dataset->rowCount()));
    std::printf("cli_export_ms %.1f\n", cliMs);
    std::printf("sheet_export_ms %.1f\n", sheetMs);
    std::printf("ratio %.2f\n", sheetMs / cliMs);
    std::printf("stall_max_ms %.1f\n", longestStall);
    std::printf("stall_max_gui_cpu_ms %.1f\n", longestBusy);
    std::printf("peak_growth_mib %.1f\n", peakGrowth);
    std::printf("same bytes as the CLI: %s\n", same ? "yes" : "NO");
    std::printf("sheet %.1f ms vs CLI %.1f ms (target <= 1.1x): %s\n", sheetMs, cliMs, sheetMs <= 1.1 * cliMs ? "ok" : "OVER");
    std::printf("longest GUI stall %.1f ms (target < 16 ms): %s\n", longestStall, longestStall < 16 ? "ok" : "OVER");
    std::printf("peak memory growth %.1f MiB (target < 64 MiB): %s\n", peakGrowth, peakGrowth < 64 ? "ok" : "OVER");
    return same ? 0 : 1;
}
