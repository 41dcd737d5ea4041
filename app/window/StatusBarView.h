// StatusBarView: the line below the table: format badge, row count (filtered or not), column
// count, file size, the encoding and compression when the file was not plain UTF-8 (and the key
// whose array held the records of a JSON object), the count of
// irregular rows (a toggle that keeps the table to them) and, at the trailing end, the indexing time. While the rows are being
// computed again, a busy mark turns before the row count and the count, now stale, is greyed.
#pragma once

#include <QWidget>
#include <cstdint>

#include "engine/core/TabularDataset.h"

class Badge;
class BusyIndicator;
class QLabel;
class QToolButton;

class StatusBarView : public QWidget {
    Q_OBJECT
public:
    explicit StatusBarView(QWidget* parent = nullptr);

    // Shows `dataset` (not null) with `displayedCount` rows on screen; `irregularShown` checks
    // the irregular-rows toggle.
    void setState(const TabularDataset& dataset, std::int64_t displayedCount, bool irregularShown = false);
    // Shows the first rows of a file still being read: the count says they are the first ones,
    // greyed, and no indexing time is shown yet.
    void setFirstRows(const TabularDataset& firstRows);
    // Marks the row count as stale while newer rows are being computed.
    void setBusy(bool busy);
    bool isBusy() const { return busy_; }

    // The row-count text: "status.rows" when nothing is filtered out, else "status.filtered_rows".
    static QString rowCountText(std::int64_t displayedCount, std::int64_t rowCount);
    // `bytes` in decimal units, as a file manager writes file sizes ("12 kB", "1.3 MB").
    static QString fileSizeText(std::int64_t bytes);
    // The parse time with one decimal, through "status.parse_time".
    static QString parseTimeText(double milliseconds);
    // The encoding when it is not UTF-8, the compression and the key of the JSON object's member
    // whose array holds the records, joined ("Windows-1252 · gzip", "records from “3166-1”");
    // empty for a plain UTF-8 file.
    static QString readingText(const LoadFacts& facts);

signals:
    // The user clicked the irregular-rows count: keep the table to those rows, or show all again.
    void irregularRowsToggled(bool show);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void updateRowCountColor();

    Badge* format_ = nullptr;            // "CSV", "TSV", "JSONL" or "JSON"
    BusyIndicator* busyMark_ = nullptr;  // turns while rows are being computed
    QLabel* rows_ = nullptr;             // row count; teal while filtered
    QLabel* columns_ = nullptr;          // number of headers
    QLabel* fileSize_ = nullptr;         // size of the bytes
    QLabel* reading_ = nullptr;          // encoding and compression, when there is one to tell
    QToolButton* irregular_ = nullptr;   // "N irregular rows", shown when N > 0
    QLabel* parseTime_ = nullptr;        // indexing time
    bool filtered_ = false;              // fewer rows show than the file has
    bool busy_ = false;                  // the count shown is stale
};
