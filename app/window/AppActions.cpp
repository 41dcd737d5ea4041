// The command table: titles, toolbar labels, icons, shortcuts, notifications and menu places.
#include "app/window/AppActions.h"

#include <QAction>
#include <QTimer>
#include <QWidget>

#include "app/shell/AboutWindow.h"
#include "app/shell/HelpWindow.h"
#include "services/AnonymousTelemetry.h"
#include "services/PrivacyPolicySheet.h"
#include "services/UpdateChecker.h"
#include "ui/Localization.h"
#include "ui/NotificationCenter.h"
#include "ui/PlatformTexts.h"
#include "ui/SymbolIcon.h"

namespace {
using Command = AppActions::Command;
using Menu = AppActions::Menu;

// One command: how it looks, what it posts and where the menus show it.
struct CommandRow {
    Command command;
    const char* objectName;    // for look-ups by tests and accessibility tools
    QString text;              // menu title
    QString iconText;          // toolbar label; empty: the menu title
    QString toolTip;           // tooltip before the shortcut; empty: the toolbar label
    QIcon icon;                // toolbar icon, or none
    QKeySequence shortcut;     // the command's only key binding
    const char* notification;  // posted when triggered; null when bound in bindCommand()
    bool needsDataset;         // enabled only while a dataset is loaded
    Menu menu;                 // the menu that shows it
    bool separatorBefore;      // the menu has a separator right above it
    QAction::MenuRole role;    // where macOS moves it
};

// Rows in menu order. Localised texts are read when the actions are made.
std::vector<CommandRow> commandTable() {
    const QString appName = Localization::text("app.name");
    // An empty sequence leaves the action without a key, and withShortcut() then adds no suffix to
    // its tooltip.
    const QKeySequence none;
    // clang-format off
    return {
        {Command::about, "aboutAction", QStringLiteral("About %1").arg(appName), {}, {}, QIcon(), none, nullptr,
         false, Menu::application, false, QAction::AboutRole},
        {Command::checkForUpdates, "checkForUpdatesAction", QStringLiteral("Check for Updates…"), {}, {}, QIcon(),
         none, nullptr, false, Menu::application, false, QAction::ApplicationSpecificRole},
        {Command::moreTools, "moreToolsAction", PlatformTexts::moreToolsMenuTitle(), {}, {}, QIcon(), none,
         NotificationCenter::openMoreTools, false, Menu::application, false, QAction::ApplicationSpecificRole},
        {Command::usageStats, "usageStatsToggle", QStringLiteral("Share Anonymous Usage Stats"), {}, {}, QIcon(),
         none, nullptr, false, Menu::application, true, QAction::ApplicationSpecificRole},
        {Command::privacy, "privacyAction", QStringLiteral("Privacy…"), {}, {}, QIcon(), none, nullptr, false,
         Menu::application, false, QAction::ApplicationSpecificRole},
        {Command::quit, "quitAction", QStringLiteral("Quit %1").arg(appName), {}, {}, QIcon(),
         QKeySequence(Qt::CTRL | Qt::Key_Q), nullptr, false, Menu::application, true, QAction::QuitRole},

        {Command::openFile, "openAction", Localization::text("welcome.open_file"), Localization::text("toolbar.open"),
         {}, SymbolIcon::icon("folder"), QKeySequence(Qt::CTRL | Qt::Key_O), NotificationCenter::openFile, false, Menu::file, false,
         QAction::NoRole},
        {Command::loadSample, "sampleAction", Localization::text("welcome.load_sample"),
         Localization::text("toolbar.sample"), Localization::text("welcome.load_sample"), SymbolIcon::icon("bolt.fill"),
         QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_L), NotificationCenter::loadSample, false, Menu::file, false,
         QAction::NoRole},
        {Command::reopenWith, "reopenWithAction", Localization::text("menu.reopen_with"), {}, {}, QIcon(), none,
         NotificationCenter::reopenWith, true, Menu::file, true, QAction::NoRole},

        {Command::resetView, "resetViewAction", Localization::text("menu.reset_view"), {}, {}, QIcon(), none,
         NotificationCenter::resetView, true, Menu::view, false, QAction::NoRole},

        {Command::focusSearch, "focusSearchAction", Localization::text("toolbar.search_placeholder"), {}, {},
         SymbolIcon::icon("magnifyingglass"), QKeySequence(Qt::CTRL | Qt::Key_F), NotificationCenter::focusSearch, false, Menu::data,
         false, QAction::NoRole},
        {Command::toggleInspector, "inspectorAction", Localization::text("toolbar.inspector"), {}, {}, SymbolIcon::icon("sidebar.right"),
         QKeySequence(Qt::CTRL | Qt::Key_I), NotificationCenter::toggleInspector, true, Menu::data, false,
         QAction::NoRole},
        {Command::openSQL, "sqlAction", Localization::text("toolbar.sql"), {}, {}, SymbolIcon::icon("terminal"),
         QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_E), NotificationCenter::openSQL, true, Menu::data, true,
         QAction::NoRole},
        {Command::openDiff, "diffAction", Localization::text("toolbar.diff"), {}, {}, SymbolIcon::icon("arrow.left.arrow.right"),
         QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_D), NotificationCenter::openDiff, false, Menu::data, false,
         QAction::NoRole},
        {Command::openExport, "exportAction", Localization::text("toolbar.export"), {}, {}, SymbolIcon::icon("square.and.arrow.up"),
         QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S), NotificationCenter::openExport, true, Menu::data, false,
         QAction::NoRole},

        {Command::help, "helpAction", QStringLiteral("%1 Help").arg(appName), {}, {}, QIcon(), none, nullptr, false,
         Menu::help, false, QAction::NoRole},
        {Command::feedback, "feedbackAction", QStringLiteral("Send Feedback / Report Bug…"), QStringLiteral("Feedback"),
         QStringLiteral("Send Feedback / Report Bug"), SymbolIcon::icon("bubble.left.and.exclamationmark.bubble.right"), none,
         NotificationCenter::openFeedback, false, Menu::help, true, QAction::NoRole},
    };
    // clang-format on
}
}  // namespace

// One pass over the table creates the actions and fills three members: actions_ for look-up,
// menuItems_ for the menu layout and needDataset_ for enabling. The actions are children of this
// object, which is itself a child of `window`, so they go when the window goes.
AppActions::AppActions(QWidget* window) : QObject(window) {
    for (const CommandRow& row : commandTable()) {
        auto* action = new QAction(row.text, this);
        action->setObjectName(QString::fromLatin1(row.objectName));
        // Left unset, QAction derives the icon text from the menu title, so the iconText() read
        // for the tooltip below still returns a label.
        if (!row.iconText.isEmpty()) action->setIconText(row.iconText);
        action->setIcon(row.icon);
        action->setShortcut(row.shortcut);
        action->setMenuRole(row.role);
        // The base text without any key. It is captured by value below, so a later shortcut change
        // builds the tooltip afresh instead of adding a second suffix to the old one.
        const QString toolTip = !row.toolTip.isEmpty() ? row.toolTip : action->iconText();
        action->setToolTip(withShortcut(toolTip, row.shortcut));
        // The tooltip follows the shortcut should anything bind the command to other keys.
        connect(action, &QAction::changed, action, [action, toolTip] {
            const QString derived = withShortcut(toolTip, action->shortcut());
            // setToolTip() emits changed() again, which re-enters this lambda. On that second pass
            // the texts are equal and the recursion ends; without the comparison it would depend
            // on QAction to stop it.
            if (action->toolTip() != derived) action->setToolTip(derived);
        });
        if (row.notification) {
            // Copied into the lambda because `row` belongs to the temporary table, which is gone
            // once the loop ends, while the action can be triggered at any later time.
            const QString name = QString::fromLatin1(row.notification);
            connect(action, &QAction::triggered, this, [name] { NotificationCenter::defaultCenter().post(name); });
        } else {
            // This runs before the action is entered in actions_, and before later rows exist at
            // all, so a binding may look up other commands only when it is triggered, not while it
            // is being made.
            bindCommand(row.command, action, window);
        }
        if (row.needsDataset) needDataset_.push_back(row.command);
        // The separator is an entry of its own and has to go in first, since the menus follow the
        // vector's order. The Quit row, for example, adds {application, empty} and then
        // {application, quit}.
        if (row.separatorBefore) menuItems_.push_back({row.menu, std::nullopt});
        menuItems_.push_back({row.menu, row.command});
        // Each command may have only one row: a second one would replace the pointer here while
        // menuItems_ kept both entries, and all() would return the later action twice.
        actions_[row.command] = action;
    }
    // A new QAction is enabled, so the dataset commands are switched off here, after the loop has
    // collected them all in needDataset_.
    setHasDataset(false);
}

// Wires the commands whose row has no notification. A new row with a null notification needs a
// case here: the default branch asserts in debug builds, and where assertions are compiled out the
// action would do nothing when triggered.
void AppActions::bindCommand(Command command, QAction* action, QWidget* window) {
    switch (command) {
        case Command::about:
            connect(action, &QAction::triggered, window, [this, window] {
                // About reaches the privacy sheet by triggering the Privacy action, so both ways
                // in share the check for a sheet that is already open.
                AboutWindow::present(window, [this] { this->action(Command::privacy)->trigger(); });
            });
            break;
        case Command::checkForUpdates:
            connect(action, &QAction::triggered, this, [] {
                // A task of its own on the GUI thread; the checker reports the outcome itself.
                QTimer::singleShot(0, &UpdateChecker::shared(),
                                   [] { UpdateChecker::shared().checkForUpdatesManually(); });
            });
            break;
        case Command::usageStats: {
            AnonymousTelemetry& telemetry = AnonymousTelemetry::shared();
            action->setCheckable(true);
            // Set before toggled() is connected, so showing the stored choice does not write it
            // back to the telemetry object.
            action->setChecked(telemetry.isEnabled());
            // The two connections keep the check mark and the setting in step in both directions.
            // They cannot chase each other, because QAction emits toggled() only when the checked
            // state really changes.
            connect(action, &QAction::toggled, &telemetry, &AnonymousTelemetry::setEnabled);
            connect(&telemetry, &AnonymousTelemetry::isEnabledChanged, action, &QAction::setChecked);
            break;
        }
        case Command::privacy:
            connect(action, &QAction::triggered, window, [window] {
                // One privacy sheet at a time; choosing the item again brings it forward.
                auto* open = window->findChild<PrivacyPolicySheet*>();
                if (!open) open = new PrivacyPolicySheet(window);
                // findChild() also returns a sheet that exists but is hidden, and raise() alone
                // would not make that one visible.
                open->show();
                open->raise();
            });
            break;
        // Quit takes the same path as closing the window by hand, so the window's close event is
        // delivered first and can still refuse.
        case Command::quit: connect(action, &QAction::triggered, window, &QWidget::close); break;
        case Command::help:
            connect(action, &QAction::triggered, window, [window] { HelpWindow::present(window); });
            break;
        default: Q_ASSERT_X(false, "AppActions", "a command without a notification needs a binding"); break;
    }
}

// Throws std::out_of_range for a command that has no row in the table.
QAction* AppActions::action(Command command) const { return actions_.at(command); }

// Walks menuItems_ rather than actions_, because the map is sorted by enum value and not by menu
// place. Separators have no command and are skipped.
std::vector<QAction*> AppActions::all() const {
    std::vector<QAction*> actions;
    for (const MenuItem& item : menuItems_) {
        if (item.command) actions.push_back(action(*item.command));
    }
    return actions;
}

QString AppActions::menuTitle(Menu menu) {
    switch (menu) {
        case Menu::application: return Localization::text("app.name");
        case Menu::file: return QStringLiteral("File");
        case Menu::view: return QStringLiteral("View");
        case Menu::data: return QStringLiteral("Data");
        case Menu::help: return QStringLiteral("Help");
    }
    // Reached only by a value outside the enum; the switch has no default, so compilers can warn
    // when a new menu lacks a title.
    return {};
}

// Disabling an action also silences its shortcut. This enables Reopen With for any dataset, so
// ContentView::updateChrome() must apply its stricter condition, a source path to read again,
// after this call and not before. Focus Search is not in the list, and ContentView::focusSearch()
// checks for a dataset itself.
void AppActions::setHasDataset(bool hasDataset) {
    for (Command command : needDataset_) action(command)->setEnabled(hasDataset);
}

QString AppActions::withShortcut(const QString& text, const QKeySequence& shortcut) {
    if (shortcut.isEmpty()) return text;
    // The two-argument arg() fills both places in one pass, so a "%2" inside `text` stays as
    // written; chained arg() calls would replace it with the shortcut.
    return QStringLiteral("%1 (%2)").arg(text, shortcut.toString(QKeySequence::NativeText));
}
