// Menus from the command table: one menu per AppActions::Menu, in order, with its separators.
#include "app/shell/AppMenus.h"

#include <QMenu>
#include <QMenuBar>
#include <map>

#include "app/window/AppActions.h"

namespace AppMenus {

void install(QMenuBar* menuBar, const AppActions& actions, QMenu* openRecent) {
    std::map<AppActions::Menu, QMenu*> menus;
    for (const AppActions::MenuItem& item : actions.menuItems()) {
        QMenu*& menu = menus[item.menu];
        if (!menu) menu = menuBar->addMenu(AppActions::menuTitle(item.menu));
        if (item.command) {
            menu->addAction(actions.action(*item.command));
            if (*item.command == AppActions::Command::openFile && openRecent) menu->addMenu(openRecent);
        } else {
            menu->addSeparator();
        }
    }
}

}  // namespace AppMenus
