// The SQL sheet: sample chips, the editor, the run/stop row with its status, errors and the grid.
#include "sheets/sql/SQLQuerySheetView.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "analysis/export/SafeExporter.h"
#include "engine/core/TabularEngineError.h"
#include "sheets/sql/SqlResultGrid.h"
#include "sheets/sql/SqlResultModel.h"
#include "sheets/sql/SqlSampleQueries.h"
#include "ui/Divider.h"
#include "ui/Localization.h"
#include "ui/NumberFormatting.h"
#include "ui/Palette.h"
#include "ui/SymbolIcon.h"

namespace {
constexpr int sidePadding = 16;  // the workspace's horizontal padding

// `colour` with its opacity scaled by `opacity`, as the palette's semantic colours are layered.
QColor withOpacity(QColor colour, float opacity) {
    // Scales the existing alpha instead of replacing it: 0.6 at an opacity of 0.25 becomes 0.15.
    colour.setAlphaF(colour.alphaF() * opacity);
    return colour;
}

// Changes one role in a copy of the widget's palette and sets it back, leaving the other roles as
// they were.
void setTextColour(QWidget* widget, const QColor& colour) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, colour);
    widget->setPalette(palette);
}

// A row with the workspace's side padding around `inner`.
QHBoxLayout* padded(QLayout* inner) {
    auto* row = new QHBoxLayout();
    row->setContentsMargins(sidePadding, 0, sidePadding, 0);
    row->addLayout(inner);
    return row;
}

QHBoxLayout* padded(QWidget* inner) {
    auto* row = new QHBoxLayout();
    row->setContentsMargins(sidePadding, 0, sidePadding, 0);
    row->addWidget(inner);
    return row;
}
}  // namespace

// Builds the sheet from top to bottom and connects the runner. A query goes from runQuery() to the
// runner and returns as one of three signals: succeeded, failed or stopped. Each of their handlers
// calls setRunning(false), without which the run button would stay disabled.
SQLQuerySheetView::SQLQuerySheetView(const SheetContext& context, QWidget* parent)
    : SheetDialog(Localization::text("sql.title"), "terminal.fill", parent), dataset_(context.dataset) {
    setMinimumSize(760, 520);
    resize(900, 640);

    auto* hint = new QLabel(Localization::text("sql.table_hint"), this);
    hint->setFont(Palette::captionStyleFont(QFont::Normal, true));
    setTextColour(hint, Palette::secondaryText());
    headerAccessoryLayout()->addWidget(hint);

    QVBoxLayout* workspace = contentLayout();
    workspace->setSpacing(12);
    workspace->addWidget(buildSampleRow());
    workspace->addLayout(padded(buildEditor()));
    workspace->addLayout(padded(buildActionRow()));

    error_ = new QLabel(this);
    error_->setObjectName(QStringLiteral("sqlError"));
    error_->setFont(Palette::captionStyleFont(QFont::Normal, true));
    error_->setWordWrap(true);
    error_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    error_->setContentsMargins(sidePadding, 0, sidePadding, 0);
    setTextColour(error_, Palette::red());
    error_->hide();
    workspace->addWidget(error_);

    workspace->addWidget(Divider::make(Qt::Horizontal, this));

    // The grid is built on the model, so the model comes first; later results reach the grid
    // through setResult() on it.
    model_ = new SqlResultModel(this);
    grid_ = new SqlResultGrid(model_, this);
    grid_->setObjectName(QStringLiteral("sqlResultGrid"));
    resultArea_ = new QStackedWidget(this);
    // A stacked widget shows the first page added, so this blank one is visible until showResult()
    // switches to the grid. Nothing here switches back, so the last result stays on view during
    // later runs and errors.
    resultArea_->addWidget(new QWidget(resultArea_));  // the flexible space before the first result
    resultArea_->addWidget(grid_);
    workspace->addWidget(resultArea_, 1);

    // Return is the main key and Enter the one on the keypad; Qt treats them as different keys, so
    // each needs its own shortcut.
    for (const QKeySequence& keys : {QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter)}) {
        auto* shortcut = new QShortcut(keys, this);
        connect(shortcut, &QShortcut::activated, this, [this] {
            // The shortcut belongs to the sheet and not to the button, so a disabled button
            // doesn't stop it. This test keeps a second query from starting while one runs.
            if (runButton_->isEnabled()) runQuery();
        });
    }
    connect(&runner_, &SqlQueryRunner::succeeded, this, &SQLQuerySheetView::showResult);
    connect(&runner_, &SqlQueryRunner::failed, this, [this](const QString& message) {
        setRunning(false);
        showError(message);
    });
    // Stopping leaves the model alone, so an earlier result stays in the grid while the status
    // says the new query was stopped.
    connect(&runner_, &SqlQueryRunner::stopped, this, [this] {
        setRunning(false);
        status_->setText(Localization::text("sql.stopped"));
        status_->show();
    });
    // Puts the row in its idle state, with the busy bar and the stop button hidden. It uses
    // widgets made by buildActionRow() and so must come after it.
    setRunning(false);
    editor_->setFocus();
}

SQLQuerySheetView::~SQLQuerySheetView() = default;

// Without a dataset the samples are asked for with an empty header list. The click handlers use
// `editor_`, which is created only after this returns; that works because no chip can be clicked
// before the constructor is done.
QWidget* SQLQuerySheetView::buildSampleRow() {
    auto* strip = new QWidget(this);
    auto* chips = new QHBoxLayout(strip);
    chips->setContentsMargins(sidePadding, 10, sidePadding, 0);
    chips->setSpacing(8);
    for (const SqlSampleQuery& sample :
         SqlSampleQueries::forHeaders(dataset_ ? dataset_->headers : std::vector<std::string>{})) {
        auto* chip = new QPushButton(sample.title, strip);
        chip->setFont(Palette::captionStyleFont());
        chip->setAutoDefault(false);
        // The query is captured by value, because `sample` refers to an element of a list that is
        // gone after the loop. A chip only replaces the editor's text; running it is left to the
        // user.
        connect(chip, &QPushButton::clicked, this, [this, query = sample.query] { editor_->setPlainText(query); });
        chips->addWidget(chip);
    }
    chips->addStretch(1);

    auto* scroller = new QScrollArea(this);
    scroller->setWidget(strip);
    scroller->setWidgetResizable(true);
    scroller->setFrameShape(QFrame::NoFrame);
    scroller->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroller->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Measured after the chips are added, since the height comes from them. With both scroll bars
    // off, nothing else needs room.
    scroller->setFixedHeight(strip->sizeHint().height());
    return scroller;
}

QWidget* SQLQuerySheetView::buildEditor() {
    editor_ = new QPlainTextEdit(SqlSampleQueries::previewQuery(), this);
    editor_->setFont(Palette::monospacedFontPx(13));
    editor_->setFixedHeight(110);
    // Tab types a tab character into the query instead of moving to the next widget.
    editor_->setTabChangesFocus(false);
    editor_->setStyleSheet(QStringLiteral("QPlainTextEdit { background-color: %1; border: 1px solid %2; "
                                          "border-radius: 8px; padding: 6px; }")
                               .arg(Palette::cssColor(Palette::textBackground()))
                               .arg(Palette::cssColor(withOpacity(Palette::secondaryText(), 0.25f))));
    return editor_;
}

// Creates the widgets that setRunning() and showResult() switch on and off. The status and the
// export button start hidden because there is no result to describe yet.
QLayout* SQLQuerySheetView::buildActionRow() {
    auto* row = new QHBoxLayout();
    row->setSpacing(10);

    runButton_ = new QPushButton(SymbolIcon::icon("play.fill"), Localization::text("sql.run"), this);
    runButton_->setDefault(true);
    runButton_->setToolTip(QKeySequence(Qt::CTRL | Qt::Key_Return).toString(QKeySequence::NativeText));
    const QColor accent = Palette::accent();
    runButton_->setStyleSheet(
        QStringLiteral("QPushButton { background-color: %1; color: %2; border: none; border-radius: 6px; "
                       "padding: 5px 14px; } QPushButton:disabled { background-color: %3; }")
            .arg(Palette::cssColor(accent))
            .arg(Palette::cssColor(palette().color(QPalette::HighlightedText)))
            .arg(Palette::cssColor(withOpacity(accent, 0.45f))));
    connect(runButton_, &QPushButton::clicked, this, &SQLQuerySheetView::runQuery);
    row->addWidget(runButton_);

    busy_ = new QProgressBar(this);
    // An equal minimum and maximum of 0 makes Qt show a moving busy indicator, as a query has no
    // known length.
    busy_->setRange(0, 0);
    busy_->setTextVisible(false);
    busy_->setFixedSize(64, 8);
    row->addWidget(busy_);

    stopButton_ = new QPushButton(SymbolIcon::icon("stop.fill"), Localization::text("sql.stop"), this);
    stopButton_->setAutoDefault(false);
    connect(stopButton_, &QPushButton::clicked, this, &SQLQuerySheetView::stopQuery);
    row->addWidget(stopButton_);

    status_ = new QLabel(this);
    status_->setObjectName(QStringLiteral("sqlStatus"));
    status_->setFont(Palette::captionStyleFont());
    setTextColour(status_, Palette::secondaryText());
    status_->hide();
    row->addWidget(status_);
    row->addStretch(1);

    exportButton_ =
        new QPushButton(SymbolIcon::icon("square.and.arrow.up"), Localization::text("sql.export_result"), this);
    exportButton_->setAutoDefault(false);
    exportButton_->hide();
    // The result is fetched at the click, so the export gets whatever the grid shows at that
    // moment.
    connect(exportButton_, &QPushButton::clicked, this, [this] { exportSQLResult(model_->result()); });
    row->addWidget(exportButton_);
    return row;
}

// QDialog's accept() and reject() both end in done(), as does closing the window through reject(),
// so stopping here covers each way of leaving the sheet.
void SQLQuerySheetView::done(int result) {
    runner_.stop();
    SheetDialog::done(result);
}

// Runs the text as it stands now; later edits in the editor don't affect a query under way. An old
// error is cleared first so it can't be taken for this run's.
void SQLQuerySheetView::runQuery() {
    if (!dataset_) return;
    error_->hide();
    error_->clear();
    // Set before start(), so that however early the outcome arrives, its setRunning(false) comes
    // afterwards.
    setRunning(true);
    runner_.start(editor_->toPlainText().toStdString(), dataset_);
}

// Only passes the request on. The buttons change back when the runner reports an outcome.
void SQLQuerySheetView::stopQuery() { runner_.stop(); }

void SQLQuerySheetView::showResult(std::shared_ptr<const SQLQueryResult> result) {
    setRunning(false);
    // 1,204 rows in 12.34 ms read "1,204 rows in 12.3 ms", followed by " (capped)" when the result
    // was truncated.
    QString status = NumberFormatting::formatCount(result->rowCount()) + QStringLiteral(" rows in ") +
                     QString::asprintf("%.1f", result->executionTimeMs) + QStringLiteral(" ms");
    if (result->truncated) status += QStringLiteral(" (capped)");
    status_->setText(status);
    status_->show();
    // An empty result has nothing to save, so the button goes away again even if an earlier result
    // had shown it.
    exportButton_->setVisible(result->rowCount() > 0);
    // Comes after the last use of `result`: the move leaves the pointer null, so reading the row
    // count below this line would crash.
    model_->setResult(std::move(result));
    // The grid may still be scrolled down from the previous result.
    grid_->scrollToTop();
    resultArea_->setCurrentWidget(grid_);
}

void SQLQuerySheetView::showError(const QString& message) {
    error_->setText(message);
    error_->show();
}

// Touches only the run button, busy bar and stop button; the status, error and result are left to
// the callers.
void SQLQuerySheetView::setRunning(bool running) {
    runButton_->setEnabled(!running);
    busy_->setVisible(running);
    stopButton_->setVisible(running);
}

// The dialog's callback holds its own reference to the result. A query still running when the
// dialog opens may replace the model's result meanwhile, and the file still gets the rows that
// were shown at the click.
void SQLQuerySheetView::exportSQLResult(std::shared_ptr<const SQLQueryResult> result) {
    // The model may have no result to give.
    if (!result) return;
    auto* dialog = new QFileDialog(this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setDirectory(QDir::homePath());
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setNameFilter(QStringLiteral("CSV (*.csv)"));
    dialog->setDefaultSuffix(QStringLiteral("csv"));
    dialog->selectFile(QStringLiteral("sql_result.csv"));
    connect(dialog, &QFileDialog::fileSelected, this,
            [this, result = std::move(result)](const QString& path) { saveResult(*result, path); });
    dialog->open();
}

// Writes on the calling thread, so the sheet waits until the file is done. Success shows no
// message; a SystemError goes to the same label as a failed query.
void SQLQuerySheetView::saveResult(const SQLQueryResult& result, const QString& path) {
    try {
        SafeExporter::exportRows(result.columns, result.rows, QFile::encodeName(path).toStdString(), ExportFormat::csv,
                                 true);
    } catch (const SystemError& failure) {
        showError(QString::fromUtf8(failure.what()));
    }
}
