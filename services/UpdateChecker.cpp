// Update checks: entry points for the shell; the feed request comes with the release feed.
#include "services/UpdateChecker.h"

#include <QCoreApplication>

UpdateChecker::UpdateChecker(QObject* parent) : QObject(parent) {}

UpdateChecker& UpdateChecker::shared() {
    static UpdateChecker* instance = new UpdateChecker(QCoreApplication::instance());
    return *instance;
}

void UpdateChecker::checkSilentlyIfNeeded() {}

void UpdateChecker::checkForUpdatesManually() {}
