// StatusBarView: the line below the table: format badge, row count (filtered or not), column
// count, file size and, at the trailing end, the indexing time.
#pragma once

#include <QWidget>
#include <cstdint>

#include "engine/core/TabularDataset.h"

class Badge;
class QLabel;

class StatusBarView : public QWidget {
    Q_OBJECT
public:
    explicit StatusBarView(QWidget* parent = nullptr);

    // Shows `dataset` (not null) with `displayedCount` rows on screen.
    void setState(const TabularDataset& dataset, std::int64_t displayedCount);

    // The row-count text: "status.rows" when nothing is filtered out, else "status.filtered_rows".
    static QString rowCountText(std::int64_t displayedCount, std::int64_t rowCount);
    // `bytes` in decimal units, as a file manager writes file sizes ("12 kB", "1.3 MB").
    static QString fileSizeText(std::int64_t bytes);
    // The parse time with one decimal, through "status.parse_time".
    static QString parseTimeText(double milliseconds);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Badge* format_ = nullptr;      // "CSV", "TSV", "JSONL" or "JSON"
    QLabel* rows_ = nullptr;       // row count; teal while filtered
    QLabel* columns_ = nullptr;    // number of headers
    QLabel* fileSize_ = nullptr;   // size of the bytes
    QLabel* parseTime_ = nullptr;  // indexing time
};
