// The diagnostics of the running program, from the build's version and QSysInfo.
#include "services/FeedbackDiagnostics.h"

#include "services/SystemFacts.h"

FeedbackDiagnostics FeedbackDiagnostics::current() {
    return {SystemFacts::shortVersion() + QStringLiteral(" (") + SystemFacts::buildVersion() + u')',
            SystemFacts::osVersion(), SystemFacts::architecture()};
}

QString FeedbackDiagnostics::summaryLine() const {
    const QString separator = QStringLiteral(" \u00B7 ");
    return QStringLiteral("Gridwren ") + appVersion + separator + osVersion + separator + arch;
}
