// NotificationCenter: the process-wide channel from the menus and the system to the main window.
// Commands are posted by name with an optional object; observers registered for that name run on
// the GUI thread. An observer lives as long as its receiver object.
//
//     NotificationCenter::defaultCenter().observe(NotificationCenter::openFile, this,
//                                                 [this](const QVariant&) { openFilePanel(); });
//     NotificationCenter::defaultCenter().post(NotificationCenter::openFile);
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <functional>
#include <vector>

class NotificationCenter : public QObject {
    Q_OBJECT
public:
    // The command names; the menus post them and the window observes them by these constants.
    static constexpr const char* openFile = "com.gridwren.openFile";
    static constexpr const char* loadSample = "com.gridwren.loadSample";
    static constexpr const char* reopenWith = "com.gridwren.reopenWith";
    static constexpr const char* focusSearch = "com.gridwren.focusSearch";
    static constexpr const char* toggleInspector = "com.gridwren.toggleInspector";
    static constexpr const char* openSQL = "com.gridwren.openSQL";
    static constexpr const char* openDiff = "com.gridwren.openDiff";
    static constexpr const char* openExport = "com.gridwren.openExport";
    static constexpr const char* openURL = "com.gridwren.openURL";
    static constexpr const char* resetView = "com.gridwren.resetView";
    static constexpr const char* openFeedback = "com.gridwren.openFeedback";
    static constexpr const char* openMoreTools = "com.gridwren.openMoreTools";

    using Handler = std::function<void(const QVariant& object)>;

    // The one centre of the process. Create it only after QApplication.
    static NotificationCenter& defaultCenter();

    // Delivers `object` to every observer of `name`: at once when called on the GUI thread,
    // otherwise queued to the GUI thread.
    void post(const QString& name, const QVariant& object = QVariant());
    // Calls `handler` for each later post of `name` until `receiver` is destroyed.
    void observe(const QString& name, QObject* receiver, Handler handler);

private:
    explicit NotificationCenter(QObject* parent);
    void deliver(const QString& name, const QVariant& object);

    struct Observer {
        QString name;                // notification name it listens to
        QPointer<QObject> receiver;  // owner; the observer ends with it
        Handler handler;             // called on the GUI thread
    };
    std::vector<Observer> observers_;  // in registration order
};
