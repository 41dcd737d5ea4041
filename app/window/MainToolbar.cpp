// Toolbar items: icons, labels, tooltips with their fixed key-combination suffixes.
#include "app/window/MainToolbar.h"

#include <QHBoxLayout>

#include "ui/Localization.h"
#include "app/window/SearchGroup.h"
#include "ui/SymbolIcon.h"

namespace {
QWidget* flexibleSpace(QWidget* parent) {
    auto* space = new QWidget(parent);
    space->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    return space;
}
}  // namespace

MainToolbar::MainToolbar(QWidget* parent) : QToolBar(parent) {
    setObjectName(QStringLiteral("mainToolbar"));
    setMovable(false);
    setFloatable(false);
    setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    setIconSize(QSize(18, 18));
    setContextMenuPolicy(Qt::PreventContextMenu);

    // One button: icon, label, tooltip, object name for look-ups, and the signal it emits.
    auto button = [this](const char* symbol, const QString& label, const QString& toolTip, const char* name,
                         void (MainToolbar::*signal)()) {
        QAction* action = addAction(SymbolIcon::icon(symbol), label);
        action->setToolTip(toolTip);
        action->setObjectName(QString::fromLatin1(name));
        connect(action, &QAction::triggered, this, signal);
        return action;
    };

    const QString open = Localization::text("toolbar.open");
    button("folder", open, open + QStringLiteral(" (⌘O)"), "openAction", &MainToolbar::openRequested);
    button("bolt.fill", Localization::text("toolbar.sample"), Localization::text("welcome.load_sample"),
           "sampleAction", &MainToolbar::sampleRequested);

    addWidget(flexibleSpace(this));
    searchGroup_ = new SearchGroup(this);
    searchSlot_ = addWidget(searchGroup_);
    searchSlot_->setObjectName(QStringLiteral("searchGroupAction"));
    addWidget(flexibleSpace(this));

    const QString sql = Localization::text("toolbar.sql");
    const QString diff = Localization::text("toolbar.diff");
    const QString exportLabel = Localization::text("toolbar.export");
    const QString inspector = Localization::text("toolbar.inspector");
    sql_ = button("terminal", sql, sql + QStringLiteral(" (⌘K)"), "sqlAction", &MainToolbar::sqlRequested);
    button("arrow.left.arrow.right", diff, diff + QStringLiteral(" (⇧⌘D)"), "diffAction", &MainToolbar::diffRequested);
    export_ = button("square.and.arrow.up", exportLabel, exportLabel + QStringLiteral(" (⇧⌘E)"), "exportAction",
                     &MainToolbar::exportRequested);
    inspector_ = button("sidebar.right", inspector, inspector + QStringLiteral(" (⌥⌘I)"), "inspectorAction",
                        &MainToolbar::inspectorToggleRequested);
    button("bubble.left.and.exclamationmark.bubble.right", QStringLiteral("Feedback"),
           QStringLiteral("Send Feedback / Report Bug"), "feedbackAction", &MainToolbar::feedbackRequested);

    setHasDataset(false);
}

void MainToolbar::setHasDataset(bool hasDataset) {
    searchSlot_->setVisible(hasDataset);
    sql_->setEnabled(hasDataset);
    export_->setEnabled(hasDataset);
    inspector_->setEnabled(hasDataset);
}
