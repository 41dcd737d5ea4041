// Screenshots of the table and the inspector side by side, for looking at the panes by eye.
// Runs only when GRIDWREN_PANE_SCREENSHOTS names a folder; the PNGs are written there.
#include <QCoreApplication>
#include <QDir>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QTest>
#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <map>
#include <numeric>

#include "app/inspector/ColumnInspectorView.h"
#include "app/inspector/HistogramChart.h"
#include "app/table/TableWorkspaceView.h"
#include "app/inspector/TopValuesList.h"
#include "engine/formats/SampleDatasetGenerator.h"
#include "engine/formats/TabularEngine.h"

namespace {
// A plain profile of one column over all rows, enough to fill the panel for a picture.
ColumnStats profile(const TabularDataset& dataset, int column) {
    ColumnStats stats;
    stats.columnName = dataset.headers[static_cast<std::size_t>(column)];
    stats.detectedType = dataset.columnTypes[static_cast<std::size_t>(column)];
    stats.totalRows = dataset.rowCount();
    std::map<std::string, std::int64_t> counts;
    std::vector<double> numbers;
    for (std::int64_t row = 0; row < dataset.rowCount(); ++row) {
        const std::string value = dataset.cell(row, column);
        if (value.empty()) continue;
        ++stats.nonNullCount;
        ++counts[value];
        char* end = nullptr;
        const double number = std::strtod(value.c_str(), &end);
        if (isNumeric(stats.detectedType) && end && *end == 0) numbers.push_back(number);
    }
    stats.nullCount = stats.totalRows - stats.nonNullCount;
    stats.nullPercentage =
        stats.totalRows ? 100.0 * static_cast<double>(stats.nullCount) / static_cast<double>(stats.totalRows) : 0;
    stats.uniqueCount = static_cast<std::int64_t>(counts.size());
    if (!counts.empty()) {
        stats.minString = counts.begin()->first;
        stats.maxString = counts.rbegin()->first;
    }
    std::vector<std::pair<std::string, std::int64_t>> ranked(counts.begin(), counts.end());
    std::stable_sort(ranked.begin(), ranked.end(), [](auto& a, auto& b) { return a.second > b.second; });
    for (std::size_t i = 0; i < std::min<std::size_t>(5, ranked.size()); ++i) {
        const auto& [value, count] = ranked[i];
        stats.topValues.push_back({value, value, count,
                                   100.0 * static_cast<double>(count) / static_cast<double>(stats.nonNullCount),
                                   100.0 * static_cast<double>(count) / static_cast<double>(stats.totalRows)});
    }
    if (!numbers.empty()) {
        std::sort(numbers.begin(), numbers.end());
        stats.minNumeric = numbers.front();
        stats.maxNumeric = numbers.back();
        stats.mean = std::accumulate(numbers.begin(), numbers.end(), 0.0) / static_cast<double>(numbers.size());
        stats.median = numbers[numbers.size() / 2];
        const int k =
            std::clamp(static_cast<int>(std::ceil(std::log2(static_cast<double>(numbers.size())) + 1)), 4, 12);
        const double width = (numbers.back() - numbers.front()) / k;
        for (int i = 0; i < k; ++i) {
            stats.histogramBins.push_back({i, numbers.front() + i * width,
                                           i == k - 1 ? numbers.back() : numbers.front() + (i + 1) * width, 0, 0, 0,
                                           i == k - 1});
        }
        for (double v : numbers) {
            const int bin = width > 0 ? std::clamp(static_cast<int>((v - numbers.front()) / width), 0, k - 1) : 0;
            ++stats.histogramBins[static_cast<std::size_t>(bin)].count;
        }
        for (auto& bin : stats.histogramBins) {
            bin.percentageOfNonNull = 100.0 * static_cast<double>(bin.count) / static_cast<double>(stats.nonNullCount);
            bin.percentageOfTotal = 100.0 * static_cast<double>(bin.count) / static_cast<double>(stats.totalRows);
        }
    }
    stats.hasLeadingZeros = stats.detectedType == ColumnType::idLeadingZero;
    return stats;
}

void hover(QWidget* widget, QPointF position) {
    QMouseEvent event(QEvent::MouseMove, position, widget->mapToGlobal(position), Qt::NoButton, Qt::NoButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &event);
}

struct Panes {
    Panes() {
        auto* layout = new QHBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        layout->addWidget(&table, 1);
        layout->addWidget(&inspector);
        window.resize(1400, 820);
        window.show();
    }
    void show(const DatasetPtr& dataset, int column, std::optional<int> sort = std::nullopt) {
        table.setState(dataset, RowSelection::allRows(dataset->rowCount()), 1, column, sort, false);
        inspector.setState(profile(*dataset, column), dataset->headers, column);
        QTest::qWait(50);
    }
    void save(const QString& name) {
        QTest::qWait(250);  // let fades finish
        window.grab().save(QDir(qEnvironmentVariable("GRIDWREN_PANE_SCREENSHOTS")).filePath(name));
    }
    QWidget window;
    TableWorkspaceView table;
    ColumnInspectorView inspector;
};
}  // namespace

TEST(TablePaneScreenshots, SampleAndWideDatasets) {
    if (qEnvironmentVariableIsEmpty("GRIDWREN_PANE_SCREENSHOTS"))
        GTEST_SKIP() << "set GRIDWREN_PANE_SCREENSHOTS to a folder";
    Panes panes;
    DatasetPtr sample = SampleDatasetGenerator::generateLogisticsDataset(50000);
    int numeric = 0;
    for (int i = 0; i < static_cast<int>(sample->columnTypes.size()); ++i) {
        if (isNumeric(sample->columnTypes[static_cast<std::size_t>(i)])) numeric = i;
    }
    panes.show(sample, numeric, numeric);
    panes.save("sample.png");

    HistogramChart* histogram = panes.inspector.histogramChart();
    hover(histogram, histogram->barArea().center());
    panes.save("sample_histogram_hover.png");
    hover(histogram, QPointF(-5, -5));
    TopValuesList* top = panes.inspector.topValuesList();
    hover(top, top->rowRect(1).center());
    panes.save("sample_top_hover.png");
    hover(top, QPointF(-5, -5));

    panes.show(sample, 0);
    panes.save("sample_id_column.png");

    std::string csv;
    for (int c = 0; c < 60; ++c)
        csv += (c ? "," : "") + std::string(c % 7 == 0 ? "a_rather_long_column_name_" : "col") + std::to_string(c);
    csv += "\n";
    for (int r = 0; r < 300; ++r) {
        for (int c = 0; c < 60; ++c) {
            if (c) csv += ",";
            switch (c % 5) {
                case 0: csv += std::to_string(r * 7 + c); break;
                case 1: csv += r % 9 == 0 ? "" : "text " + std::to_string(r % 13); break;
                case 2: csv += (r % 2 ? "true" : "false"); break;
                case 3: csv += std::to_string(r % 50) + "." + std::to_string(r % 10); break;
                default: csv += "0" + std::to_string(1000 + r); break;
            }
        }
        csv += "\n";
    }
    DatasetPtr wide = TabularEngine::loadData(ByteBuffer::copyOf(csv), std::nullopt, "wide.csv", TabularFormat::csv);
    panes.show(wide, 1);
    panes.save("wide.png");
    panes.table.setState(wide, RowSelection(), 2, std::nullopt, std::nullopt, true);
    panes.inspector.setState(std::nullopt, wide->headers, std::nullopt);
    panes.save("empty_state.png");
}
