// Toolbar layout: the shared actions in their groups, around the search group.
#include "app/window/MainToolbar.h"

#include <QCoreApplication>
#include <QCursor>
#include <QHoverEvent>
#include <QLineEdit>
#include <QToolButton>

#include "app/window/AppActions.h"
#include "app/window/SearchGroup.h"
#include "ui/Localization.h"

namespace {
// An empty widget that takes up spare width. One stands on each side of the search group, which
// keeps the group between the button groups and pushes the later buttons to the trailing end, even
// while the search group is hidden.
QWidget* flexibleSpace(QWidget* parent) {
    auto* space = new QWidget(parent);
    space->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    return space;
}
}  // namespace

MainToolbar::MainToolbar(const AppActions& actions, QWidget* parent) : QToolBar(parent) {
    using Command = AppActions::Command;
    setObjectName(QStringLiteral("mainToolbar"));
    setMovable(false);
    setFloatable(false);
    setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    setIconSize(QSize(18, 18));
    // The toolbar shows no context menu and does not pass the request on to its parent either.
    setContextMenuPolicy(Qt::PreventContextMenu);

    addAction(actions.action(Command::openFile));
    addAction(actions.action(Command::loadSample));

    addWidget(flexibleSpace(this));
    searchGroup_ = new SearchGroup(this);
    searchGroup_->field()->setToolTip(AppActions::withShortcut(Localization::text("toolbar.search_placeholder"),
                                                               actions.action(Command::focusSearch)->shortcut()));
    searchSlot_ = addWidget(searchGroup_);
    searchSlot_->setObjectName(QStringLiteral("searchGroupAction"));
    addWidget(flexibleSpace(this));

    for (Command command :
         {Command::openSQL, Command::openDiff, Command::openExport, Command::toggleInspector, Command::feedback}) {
        addAction(actions.action(command));
    }
    // Toolbar buttons take no focus by default; keyboard users reach them with Tab.
    for (QWidget* button : buttons()) button->setFocusPolicy(Qt::TabFocus);
    setHasDataset(false);
    // eventFilter() reacts to the parent's WindowUnblocked event, so the parent has to be the
    // window that dialogs block.
    if (parent) parent->installEventFilter(this);
}

bool MainToolbar::eventFilter(QObject* watched, QEvent* event) {
    // A blocked window gets no leave events, so a button the pointer was over when an alert
    // opened would keep its hover frame after the alert closes.
    if (watched == parent() && event->type() == QEvent::WindowUnblocked) {
        const QPoint pointer = QCursor::pos();
        for (QWidget* button : buttons()) {
            // Only stale buttons go on: those still marked as under the pointer although it now
            // lies outside them. A button the pointer really is over keeps its hover look.
            if (!button->underMouse() || button->rect().contains(button->mapFromGlobal(pointer))) continue;
            // Clearing the flag alone would leave the button's style and its own event handling
            // unaware, so the two leave events Qt did not deliver are sent by hand, followed by a
            // repaint.
            button->setAttribute(Qt::WA_UnderMouse, false);
            QHoverEvent hoverLeave(QEvent::HoverLeave, QPointF(-1, -1), QPointF(pointer), QPointF(-1, -1));
            QCoreApplication::sendEvent(button, &hoverLeave);
            QEvent leave(QEvent::Leave);
            QCoreApplication::sendEvent(button, &leave);
            button->update();
        }
    }
    // The event is only observed; passing it on lets the window handle it as usual.
    return QToolBar::eventFilter(watched, event);
}

// The action is switched, not the widget, because a toolbar controls an embedded widget's
// visibility through the action addWidget() returned.
void MainToolbar::setHasDataset(bool hasDataset) { searchSlot_->setVisible(hasDataset); }

// The spacers and the search group are toolbar items too, but they are not QToolButtons, so the
// cast leaves them out.
QList<QWidget*> MainToolbar::buttons() const {
    QList<QWidget*> found;
    for (QAction* action : actions()) {
        if (auto* button = qobject_cast<QToolButton*>(widgetForAction(action))) found.append(button);
    }
    return found;
}
