// AppActions: one QAction per command of the application, made once and shown by both the menu
// bar and the toolbar, so the two can never disagree. Each action carries its menu title, its
// toolbar label (icon text), its icon, its shortcut, a tooltip whose key suffix is built from
// that shortcut in the platform's own notation, and its enabled state, which follows the
// window (the data commands need a dataset).
//
// Triggering a data command posts its notification ("com.gridwren.openSQL", …); the window
// observes those. The other commands (About, updates, usage statistics, Help, Quit) are bound
// in commandTable() and bindCommand() in AppActions.cpp: a new command, and where the menus
// show it, is one row there.
#pragma once

#include <QKeySequence>
#include <QObject>
#include <QString>
#include <map>
#include <optional>
#include <vector>

class QAction;
class QWidget;

class AppActions : public QObject {
    Q_OBJECT
public:
    enum class Command {
        about,
        checkForUpdates,
        moreTools,
        usageStats,
        privacy,
        quit,
        openFile,
        loadSample,
        reopenWith,
        resetView,
        focusSearch,
        toggleInspector,
        openSQL,
        openDiff,
        openExport,
        help,
        feedback,
    };
    // The menus of the menu bar, in their order.
    enum class Menu { application, file, view, data, help };
    // One place in a menu: a command, or a separator when `command` is empty.
    struct MenuItem {
        Menu menu;
        std::optional<Command> command;
    };

    // Makes every action; `window` parents the dialogs that About and Help open and is what
    // Quit closes.
    explicit AppActions(QWidget* window);

    QAction* action(Command command) const;
    // Every action, in menu order.
    std::vector<QAction*> all() const;
    // The menus' contents, in order, separators included.
    const std::vector<MenuItem>& menuItems() const { return menuItems_; }
    // The title of `menu` in the menu bar.
    static QString menuTitle(Menu menu);

    // Enables the commands that work only on a loaded dataset.
    void setHasDataset(bool hasDataset);

    // `text` followed by the shortcut in the platform's notation, "Open (Ctrl+O)" on Linux and
    // "Open (⌘O)" on macOS; just `text` without a shortcut.
    static QString withShortcut(const QString& text, const QKeySequence& shortcut);

private:
    void bindCommand(Command command, QAction* action, QWidget* window);

    std::map<Command, QAction*> actions_;  // owned as children
    std::vector<Command> needDataset_;     // enabled only with a dataset
    std::vector<MenuItem> menuItems_;      // the menus' layout
};
