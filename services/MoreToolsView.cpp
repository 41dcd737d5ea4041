// The more-tools sheet: header with "Done", a divider, and one row per tool.
#include "services/MoreToolsView.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "services/ServiceSettings.h"
#include "services/SheetWidgets.h"
#include "services/TintedPanel.h"
#include "ui/LinkOpener.h"
#include "ui/Palette.h"
#include "ui/PlatformTexts.h"

namespace {
// Builds the whole sheet once, in the constructor, from a list of tools that is copied into the
// view. Each entry passes through toolRow, which makes the tinted icon tile, the two lines of text
// and the button for it. A click runs visit, which tests the address again before handing it to
// LinkOpener. Rows aren't rebuilt later, so a changed list needs a new sheet.
constexpr int kSheetWidth = 500;
constexpr int kTileSize = 42;

}  // namespace

// Reads the configured list at the moment of construction and leaves all the building to the
// constructor below.
MoreToolsView::MoreToolsView(QWidget* parent) : MoreToolsView(MoreToolsCatalog::configuredTools(), parent) {}

MoreToolsView::MoreToolsView(const QList<ToolItem>& tools, QWidget* parent) : SheetDialog(parent), tools_(tools) {
    setWindowTitle(PlatformTexts::moreToolsTitle());
    setFixedWidth(kSheetWidth);
    QVBoxLayout* column = contentLayout();
    column->setSpacing(0);

    auto* header = new QHBoxLayout();
    header->setContentsMargins(20, 18, 20, 14);
    auto* titles = new QVBoxLayout();
    titles->setSpacing(3);
    titles->addWidget(SheetWidgets::label(PlatformTexts::moreToolsTitle(), Palette::title3Font(QFont::Bold),
                                          Palette::primaryText(), this));
    titles->addWidget(
        SheetWidgets::label(PlatformTexts::moreToolsTagline(), Palette::captionFont(), Palette::secondaryText(), this));
    // The stretch of 1 gives the titles all the spare width, which pushes the button to the right
    // edge.
    header->addLayout(titles, 1);
    auto* done = new QPushButton(QStringLiteral("Done"), this);
    done->setObjectName(QStringLiteral("doneButton"));
    // Push buttons in a QDialog are auto-default, so without this Enter could press the button by
    // accident.
    done->setAutoDefault(false);
    connect(done, &QPushButton::clicked, this, &QDialog::reject);  // Escape rejects as well
    header->addWidget(done, 0, Qt::AlignTop);
    column->addLayout(header);

    column->addWidget(SheetWidgets::divider(this));

    auto* rows = new QVBoxLayout();
    rows->setContentsMargins(8, 6, 8, 10);
    rows->setSpacing(0);
    for (const ToolItem& tool : tools_) rows->addWidget(toolRow(tool));
    column->addLayout(rows);
    // Spare height collects under the last row instead of spreading the rows apart.
    column->addStretch(1);
    // Runs last, because the height depends on how many rows were added and how their texts wrap
    // at the fixed width.
    adjustSize();
}

QWidget* MoreToolsView::toolRow(const ToolItem& tool) {
    auto* row = new QWidget(this);
    // The id goes into the object name, so a single row can be looked up with findChild.
    row->setObjectName(QStringLiteral("tool_") + tool.id);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(12);

    auto* tile = new TintedPanel({tool.tint, 0.15, 0, 10}, row);
    tile->setFixedSize(kTileSize, kTileSize);
    auto* tileLayout = new QVBoxLayout(tile);
    tileLayout->setContentsMargins(0, 0, 0, 0);
    // The bytes need a named variable: symbol() takes a bare pointer, which has to stay valid for
    // the length of the call.
    const QByteArray symbol = tool.icon.toUtf8();
    tileLayout->addWidget(SheetWidgets::symbol(symbol.constData(), tool.tint, 22, tile), 0, Qt::AlignCenter);
    layout->addWidget(tile);

    auto* texts = new QVBoxLayout();
    texts->setSpacing(2);
    texts->addWidget(SheetWidgets::label(tool.name, Palette::headlineFont(), Palette::primaryText(), row));
    texts->addWidget(SheetWidgets::label(tool.tagline, Palette::captionFont(), Palette::secondaryText(), row));
    layout->addLayout(texts, 1);

    auto* visitButton = new QPushButton(QStringLiteral("Visit"), row);
    visitButton->setObjectName(QStringLiteral("visitButton"));
    visitButton->setAutoDefault(false);
    visitButton->setFont(Palette::captionFont());
    // A refused address keeps its row, but the button is disabled and its tooltip gives the
    // reason.
    if (ServiceSettings::isTrustedWebAddress(tool.url)) {
        visitButton->setToolTip(tool.url.toDisplayString());
    } else {
        visitButton->setEnabled(false);
        visitButton->setToolTip(QStringLiteral("Only https:// pages are opened"));
    }
    // The tool is captured by value, so the handler doesn't rely on the reference passed to
    // toolRow.
    connect(visitButton, &QPushButton::clicked, this, [this, tool] { visit(tool); });
    layout->addWidget(visitButton);
    return row;
}

void MoreToolsView::visit(const ToolItem& tool) {
    // The sheet stays open; without a browser the address is shown to copy.
    if (ServiceSettings::isTrustedWebAddress(tool.url)) LinkOpener::open(tool.url, this);
}
