// Screenshots of the table and the inspector side by side, for looking at the panes by eye:
// the sample with a numeric column sorted, hovers over the histogram and the top values, the
// identifier column, a wide file of 60 columns and the empty state. Offscreen unless
// QT_QPA_PLATFORM names another platform.
//
//     build/bench/pane_screenshots /tmp/panes     # writes sample.png, wide.png, … there
#include <QCoreApplication>
#include <QDir>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QTest>
#include <cstdio>
#include <optional>
#include <string>

#include "BenchSupport.h"
#include "app/inspector/ColumnInspectorView.h"
#include "app/inspector/HistogramChart.h"
#include "app/inspector/TopValuesList.h"
#include "app/table/TableWorkspaceView.h"
#include "engine/formats/SampleDatasetGenerator.h"
#include "engine/formats/TabularEngine.h"
#include "engine/operations/ColumnStatistics.h"

namespace {

// Sends the move straight to the widget, so its handlers have run by the time this returns and the
// real cursor plays no part. The position is in the widget's own coordinates.
void hover(QWidget* widget, QPointF position) {
    QMouseEvent event(QEvent::MouseMove, position, widget->mapToGlobal(position), Qt::NoButton, Qt::NoButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &event);
}

// A wide file: 60 columns of numbers, texts with gaps, booleans, decimals and zero-padded codes.
std::string wideCsv() {
    std::string csv;
    // Every seventh name is long: column 7 is a_rather_long_column_name_7, column 8 is col8.
    for (int c = 0; c < 60; ++c)
        csv += (c ? "," : "") + std::string(c % 7 == 0 ? "a_rather_long_column_name_" : "col") + std::to_string(c);
    csv += "\n";
    for (int r = 0; r < 300; ++r) {
        for (int c = 0; c < 60; ++c) {
            if (c) csv += ",";
            // The kind of a column repeats every five. Row 9 starts with 63, an empty cell, true,
            // 9.9 and 01009.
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
    return csv;
}

class Panes {
public:
    explicit Panes(QDir folder) : folder_(std::move(folder)) {
        auto* layout = new QHBoxLayout(&window_);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        // With a stretch of 1 against the inspector's 0, the table takes the width left over.
        layout->addWidget(&table, 1);
        layout->addWidget(&inspector);
        window_.resize(1400, 820);
        window_.show();
    }
    // Gives both panes the same dataset and column. The statistics are computed here from the
    // dataset, while the sort column goes to the table alone.
    void show(const DatasetPtr& dataset, int column, std::optional<int> sort = std::nullopt) {
        table.setState(dataset, RowSelection::allRows(dataset->rowCount()), 1, column, sort, false);
        inspector.setState(computeColumnStats(*dataset, column), dataset->headers, column);
        // The program never enters exec(), so posted events and timers get their turn in waits
        // like this one.
        QTest::qWait(50);
    }
    void save(const QString& name) {
        QTest::qWait(250);  // let fades finish
        const QString path = folder_.filePath(name);
        window_.grab().save(path);
        std::printf("%s\n", qPrintable(path));
    }

    TableWorkspaceView table;
    ColumnInspectorView inspector;

private:
    QDir folder_;
    QWidget window_;
};

}  // namespace

int main(int argc, char** argv) {
    BenchSupport::BenchApplication app(argc, argv);
    // Checked after the application is built, because QApplication takes the options it recognizes
    // out of argc and argv.
    if (argc != 2) {
        std::fprintf(stderr, "usage: pane_screenshots FOLDER\n");
        return 2;
    }
    QDir folder(QString::fromLocal8Bit(argv[1]));
    // mkpath also creates missing parents and succeeds when the folder already exists.
    if (!folder.mkpath(QStringLiteral("."))) {
        std::fprintf(stderr, "cannot create %s\n", argv[1]);
        return 1;
    }
    Panes panes(folder);
    DatasetPtr sample = SampleDatasetGenerator::generateLogisticsDataset(50000);
    // The loop has no break, so the last numeric column wins; with none, the index stays 0.
    int numeric = 0;
    for (int i = 0; i < static_cast<int>(sample->columnTypes.size()); ++i)
        if (isNumeric(sample->columnTypes[static_cast<std::size_t>(i)])) numeric = i;
    panes.show(sample, numeric, numeric);
    panes.save(QStringLiteral("sample.png"));

    HistogramChart* histogram = panes.inspector.histogramChart();
    hover(histogram, histogram->barArea().center());
    panes.save(QStringLiteral("sample_histogram_hover.png"));
    // This point lies outside the chart, which moves the hover off the bars before the next
    // picture.
    hover(histogram, QPointF(-5, -5));
    TopValuesList* top = panes.inspector.topValuesList();
    hover(top, top->rowRect(1).center());
    panes.save(QStringLiteral("sample_top_hover.png"));
    hover(top, QPointF(-5, -5));

    // Leaving out the sort argument passes nullopt, so the sort of the earlier pictures is not
    // requested again.
    panes.show(sample, 0);
    panes.save(QStringLiteral("sample_id_column.png"));

    const std::string csv = wideCsv();
    DatasetPtr wide = TabularEngine::loadData(ByteBuffer::copyOf(csv), std::nullopt, "wide.csv", TabularFormat::csv);
    // Column 1 holds the texts with gaps: 34 of its 300 cells are empty.
    panes.show(wide, 1);
    panes.save(QStringLiteral("wide.png"));
    // Bypasses show(), which always selects all rows and computes statistics for a column. Here
    // the selection is empty and the inspector gets neither statistics nor a column, only the
    // headers.
    panes.table.setState(wide, RowSelection(), 2, std::nullopt, std::nullopt, true);
    panes.inspector.setState(std::nullopt, wide->headers, std::nullopt);
    panes.save(QStringLiteral("empty_state.png"));
    return 0;
}
