// What the window benchmarks share: milliseconds on the steady clock, the median of several runs,
// and the application object they run in.
#pragma once

#include <QApplication>
#include <algorithm>
#include <chrono>
#include <vector>

#include "ui/Localization.h"

namespace BenchSupport {
using Clock = std::chrono::steady_clock;

inline double millisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

inline double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The application of a benchmark: the offscreen platform unless QT_QPA_PLATFORM names another,
// the program's names and its English texts.
class BenchApplication : public QApplication {
public:
    BenchApplication(int& argc, char** argv) : QApplication(offscreenByDefault(argc), argv) {
        setOrganizationName(QStringLiteral("Gridwren"));
        setApplicationName(QStringLiteral("GridwrenBench"));
        Localization::install();
    }

private:
    static int& offscreenByDefault(int& argc) {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        return argc;
    }
};
}  // namespace BenchSupport
