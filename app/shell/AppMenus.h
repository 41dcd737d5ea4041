// AppMenus: the menu bar's commands. Data commands are posted as notifications for the window;
// the application menu holds About, "Check for Updates…", "More Free Mac Tools…", the usage
// statistics toggle and "Privacy…". On Linux and Windows that menu is titled with the application's name.
#pragma once

class AnonymousTelemetry;
class QMenuBar;
class QWidget;

namespace AppMenus {
// Fills `menuBar` (empty) with the application, File, Data and Help menus. The toggle is bound
// both ways to `telemetry`; dialogs opened from the menus are parented to `window`.
void install(QMenuBar* menuBar, AnonymousTelemetry& telemetry, QWidget* window);
}  // namespace AppMenus
