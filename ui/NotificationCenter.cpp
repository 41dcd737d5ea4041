// The notification centre: a list of observers, delivered on the GUI thread.
#include "ui/NotificationCenter.h"

#include <QCoreApplication>
#include <QThread>
#include <algorithm>

NotificationCenter::NotificationCenter(QObject* parent) : QObject(parent) {}

NotificationCenter& NotificationCenter::defaultCenter() {
    static NotificationCenter* center = new NotificationCenter(QCoreApplication::instance());
    return *center;
}

void NotificationCenter::post(const QString& name, const QVariant& object) {
    if (QThread::currentThread() == thread()) {
        deliver(name, object);
    } else {
        QMetaObject::invokeMethod(
            this, [this, name, object] { deliver(name, object); }, Qt::QueuedConnection);
    }
}

void NotificationCenter::observe(const QString& name, QObject* receiver, Handler handler) {
    Q_ASSERT(receiver);
    observers_.push_back({name, receiver, std::move(handler)});
}

void NotificationCenter::deliver(const QString& name, const QVariant& object) {
    std::erase_if(observers_, [](const Observer& observer) { return observer.receiver.isNull(); });
    // A handler may observe or post in turn, so walk a copy of the matching handlers.
    std::vector<Observer> matching;
    for (const Observer& observer : observers_) {
        if (observer.name == name) matching.push_back(observer);
    }
    for (const Observer& observer : matching) {
        if (observer.receiver) observer.handler(object);
    }
}
