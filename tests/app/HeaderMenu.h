// Chooses an item of a table header's context menu as the right mouse button does: the menu
// opens on section `section`, and its item whose object name is `action` is triggered.
#pragma once

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QMenu>
#include <QTimer>

// Whether the menu opened and held the item.
inline bool chooseFromHeaderMenu(QHeaderView* header, int section, const char* action) {
    const QPoint at(header->sectionViewportPosition(section) + header->sectionSize(section) / 2, header->height() / 2);
    bool chosen = false;
    QTimer::singleShot(50, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu) return;
        if (QAction* item = menu->findChild<QAction*>(QString::fromLatin1(action))) {
            chosen = true;
            item->trigger();
        }
        menu->close();
    });
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, header->viewport()->mapToGlobal(at));
    QApplication::sendEvent(header->viewport(), &event);
    return chosen;
}
