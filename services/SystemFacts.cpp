// Version strings from the generated header, system facts from QSysInfo.
#include "services/SystemFacts.h"

#include <QOperatingSystemVersion>
#include <QRegularExpression>
#include <QStringList>
#include <QSysInfo>

#include "Version.h"

namespace SystemFacts {

// Supplies the program's version from constants set at build time, and the system's name, version
// and processor architecture through Qt. The platform is chosen by the preprocessor, and osVersion
// puts the family name before three numbers on each branch.
QString shortVersion() { return QStringLiteral(GRIDWREN_VERSION); }

QString buildVersion() { return QStringLiteral(GRIDWREN_BUILD_NUMBER); }

int buildNumber() {
    bool ok = false;
    const int number = buildVersion().toInt(&ok, 10);
    // Text that isn't a whole decimal number, or doesn't fit an int, counts as build 1.
    return ok ? number : 1;
}

QString osFamily() {
#if defined(Q_OS_MACOS)
    return QStringLiteral("macOS");
#elif defined(Q_OS_WIN)
    return QStringLiteral("Windows");
#elif defined(Q_OS_LINUX)
    return QStringLiteral("Linux");
#else
    QString kernel = QSysInfo::kernelType();
    // Only the first letter changes, so "freebsd" becomes "Freebsd".
    if (!kernel.isEmpty()) kernel[0] = kernel[0].toUpper();
    return kernel;
#endif
}

QString osVersion() {
#if defined(Q_OS_MACOS) || defined(Q_OS_WIN)
    const QOperatingSystemVersion running = QOperatingSystemVersion::current();
    // Qt reports an unknown component as -1; qMax turns that into 0.
    const QString version = QStringLiteral("%1.%2.%3")
                                .arg(qMax(running.majorVersion(), 0))
                                .arg(qMax(running.minorVersion(), 0))
                                .arg(qMax(running.microVersion(), 0));
    return osFamily() + u' ' + version;
#else
    // On Linux this is the kernel's version, not the distribution's.
    return osFamily() + u' ' + threePartVersion(QSysInfo::kernelVersion());
#endif
}

// This is the architecture the program was built for, which can differ from the machine's under
// emulation.
QString architecture() { return QSysInfo::buildCpuArchitecture(); }

QString threePartVersion(const QString& version) {
    // Only the leading numbers count, and missing ones become 0: "6.8.0-45-generic" gives "6.8.0",
    // "6.8" gives "6.8.0", and text without a leading digit gives "0.0.0".
    static const QRegularExpression leadingNumbers(QStringLiteral("^(\\d+)(?:\\.(\\d+))?(?:\\.(\\d+))?"));
    const QRegularExpressionMatch match = leadingNumbers.match(version);
    QStringList parts;
    for (int group = 1; group <= 3; ++group) {
        const QString piece = match.captured(group);
        // Going through a number drops leading zeros, so "04" becomes "4".
        parts << (piece.isEmpty() ? QStringLiteral("0") : QString::number(piece.toULongLong()));
    }
    return parts.join(u'.');
}

}  // namespace SystemFacts
