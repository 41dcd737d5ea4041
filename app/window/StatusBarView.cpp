// Status bar texts and layout: spacing 16, padded 14 × 6, caption-size texts.
#include "app/window/StatusBarView.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QToolButton>

#include "ui/Badge.h"
#include "ui/BusyIndicator.h"
#include "ui/Localization.h"
#include "ui/Palette.h"

namespace {
// Digits of equal width keep a label from shifting as its numbers change. `name` becomes the
// object name by which the label can be found.
QLabel* captionLabel(QWidget* parent, const char* name) {
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setFont(Palette::monospacedDigitFont(Palette::captionFont().pointSizeF()));
    return label;
}

// Edits a copy of the label's palette and sets it back, so the other colour roles stay as they
// were.
void setTextColor(QLabel* label, const QColor& color) {
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
}
}  // namespace

StatusBarView::StatusBarView(QWidget* parent) : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(14, 6, 14, 6);
    row->setSpacing(16);

    const Badge::Style formatStyle{Palette::teal(), 0.16, 4, 6, 2, Palette::captionFont(QFont::Bold)};
    format_ = new Badge(QString(), QIcon(), formatStyle, this);
    format_->setObjectName(QStringLiteral("formatBadge"));
    rows_ = captionLabel(this, "rowCountLabel");
    columns_ = captionLabel(this, "columnCountLabel");
    fileSize_ = captionLabel(this, "fileSizeLabel");
    reading_ = captionLabel(this, "readingLabel");
    parseTime_ = captionLabel(this, "parseTimeLabel");
    // rows_ is left out because its colour depends on state and is set by updateRowCountColor().
    for (QLabel* label : {columns_, fileSize_, reading_, parseTime_}) setTextColor(label, Palette::secondaryText());
    irregular_ = new QToolButton(this);
    irregular_->setObjectName(QStringLiteral("irregularRowsButton"));
    irregular_->setFont(Palette::captionFont());
    irregular_->setAutoRaise(true);
    irregular_->setCheckable(true);
    irregular_->setCursor(Qt::PointingHandCursor);
    irregular_->setToolTip(Localization::text("status.irregular_rows_tip"));
    // Connected to clicked rather than toggled: setState() calls setChecked(), which emits toggled
    // but not clicked, so showing a state does not come back as a user request.
    connect(irregular_, &QToolButton::clicked, this, &StatusBarView::irregularRowsToggled);

    busyMark_ = new BusyIndicator(12, this);
    busyMark_->setObjectName(QStringLiteral("statusBusy"));
    busyMark_->setToolTip(QStringLiteral("Updating the rows…"));

    row->addWidget(format_);
    // The busy mark and the row count share a nested layout, so they sit 6 apart while the other
    // items keep the row's spacing of 16.
    auto* count = new QHBoxLayout;
    count->setSpacing(6);
    count->addWidget(busyMark_);
    count->addWidget(rows_);
    row->addLayout(count);
    row->addWidget(columns_);
    row->addWidget(fileSize_);
    row->addWidget(reading_);
    row->addWidget(irregular_);
    // The stretch takes the spare width and pushes the parse time to the trailing end.
    row->addStretch(1);
    row->addWidget(parseTime_);
    setAutoFillBackground(false);
}

void StatusBarView::setState(const TabularDataset& dataset, std::int64_t displayedCount, bool irregularShown) {
    format_->setText(QString::fromUtf8(displayName(dataset.format)));
    rows_->setText(rowCountText(displayedCount, dataset.rowCount()));
    // Must be set before updateRowCountColor(), which reads it. Only the counts are compared, so a
    // sort that keeps every row does not count as filtered.
    filtered_ = displayedCount != dataset.rowCount();
    updateRowCountColor();
    columns_->setText(Localization::countFormat("status.columns", dataset.columnCount()));
    fileSize_->setText(fileSizeText(dataset.fileSizeBytes));
    parseTime_->setText(parseTimeText(dataset.parseDurationMs));
    const QString reading = readingText(dataset.loadFacts);
    reading_->setText(reading);
    // A hidden label takes no room in the layout, so a plain UTF-8 file leaves no gap here.
    reading_->setVisible(!reading.isEmpty());
    const std::int64_t irregular = dataset.loadFacts.irregularRowCount();
    irregular_->setText(Localization::countFormat("status.irregular_rows", irregular));
    irregular_->setChecked(irregularShown);
    irregular_->setVisible(irregular > 0);
}

// Lets setState() fill everything, then overrides what does not hold for a partial read. The order
// matters because setState() writes these same labels. Passing the row count as the displayed
// count leaves filtered_ false.
void StatusBarView::setFirstRows(const TabularDataset& firstRows) {
    setState(firstRows, firstRows.rowCount());
    rows_->setText(Localization::countFormat("status.first_rows", firstRows.rowCount(),
                                             {QLocale().toString(qint64(firstRows.rowCount()))}));
    setTextColor(rows_, Palette::tertiaryText());
    fileSize_->clear();  // the size of what has arrived is not the file's
    parseTime_->clear();
}

// Collects the parts in a fixed order: encoding, compression, JSON key. The encoding is matched by
// its exact spelling, so anything other than "UTF-8" is shown: "windows-1252" with "gzip" gives
// "windows-1252 · gzip".
QString StatusBarView::readingText(const LoadFacts& facts) {
    QStringList parts;
    if (facts.encoding != "UTF-8") parts << QString::fromStdString(facts.encoding);
    if (facts.compression) parts << QString::fromStdString(*facts.compression);
    // Records taken from an array inside a JSON object: which member held them.
    if (!facts.jsonKey.empty())
        parts << Localization::format("status.json_key", {QString::fromStdString(facts.jsonKey)});
    // With no parts the result is empty, which setState() takes as the sign to hide the label.
    return parts.join(QStringLiteral(" · "));
}

// A repeated call with the same value returns at once, so the mark and the colour are touched only
// when the state changes.
void StatusBarView::setBusy(bool busy) {
    if (busy == busy_) return;
    busy_ = busy;
    busyMark_->setBusy(busy);
    rows_->setProperty("stale", busy);
    updateRowCountColor();
}

// Busy wins over filtered: with 20 of 100 rows shown, the count is grey while rows are computed
// and turns teal again afterwards, because filtered_ is kept meanwhile.
void StatusBarView::updateRowCountColor() {
    setTextColor(rows_, busy_ ? Palette::tertiaryText() : filtered_ ? Palette::teal() : Palette::primaryText());
}

QString StatusBarView::rowCountText(std::int64_t displayedCount, std::int64_t rowCount) {
    const QLocale locale;
    if (displayedCount == rowCount) {
        return Localization::countFormat("status.rows", rowCount, {locale.toString(qint64(rowCount))});
    }
    // The count argument is the file's total, not the number displayed; for 1 of 1,000 rows it is
    // 1,000. The displayed number comes first among the texts.
    return Localization::countFormat("status.filtered_rows", rowCount,
                                     {locale.toString(qint64(displayedCount)), locale.toString(qint64(rowCount))});
}

QString StatusBarView::fileSizeText(std::int64_t bytes) {
    // Whole kilobytes, one decimal for megabytes, two from gigabytes on, as file managers show.
    const int precision = bytes < 1'000'000 ? 0 : bytes < 1'000'000'000 ? 1 : 2;
    // The SI format divides by powers of 1000, so the limits above fall where the unit changes:
    // 12,345 gives 12 kB, 1,340,000 gives 1.3 MB and 2,500,000,000 gives 2.50 GB.
    return QLocale().formattedDataSize(bytes, precision, QLocale::DataSizeSIFormat);
}

QString StatusBarView::parseTimeText(double milliseconds) {
    // asprintf ignores the locale, so the decimal sign is a point everywhere, unlike in the counts
    // and sizes: 12.34 becomes "12.3".
    return Localization::format("status.parse_time", {QString::asprintf("%.1f", milliseconds)});
}

// Paints the whole background itself, which is why the constructor turns auto-fill off.
void StatusBarView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Palette::windowBackground());
}
