// AppMenus: the menu bar, laid out from the window's AppActions: the application menu (About,
// "Check for Updates…", "More Free Mac Tools…", the usage statistics toggle, "Privacy…", Quit), File, Data
// and Help. On Linux and Windows the application menu is titled with the application's name;
// on macOS its items move into the system's application menu by their roles.
#pragma once

class AppActions;
class QMenuBar;

namespace AppMenus {
// Fills `menuBar` (empty) with the menus, showing the very actions the toolbar shows.
void install(QMenuBar* menuBar, const AppActions& actions);
}  // namespace AppMenus
