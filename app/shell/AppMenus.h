// AppMenus: the menu bar, laid out from the window's AppActions: the application menu (About,
// "Check for Updates…", "More Free Tools…" ("More Free Mac Tools…" on macOS), the usage statistics toggle, "Privacy…", Quit), File, Data
// and Help. On Linux and Windows the application menu is titled with the application's name;
// on macOS its items move into the system's application menu by their roles.
#pragma once

class AppActions;
class QMenu;
class QMenuBar;

namespace AppMenus {
// Fills `menuBar` (empty) with the menus, showing the very actions the toolbar shows, and puts
// `openRecent` into the File menu right after the open command.
void install(QMenuBar* menuBar, const AppActions& actions, QMenu* openRecent);
}  // namespace AppMenus
