// Deployment settings: environment overrides over compile-time defaults, and the address rule.
#include "services/ServiceSettings.h"

#include <QHostAddress>
#include <QMutex>
#include <QRegularExpression>
#include <QSet>
#include <cstdio>

#include "ServiceDefaults.h"

namespace ServiceSettings {
namespace {
// A plain mail address: no white space and none of the characters that would change a mailto:
// link (query, fragment, several recipients).
bool isPlainMailAddress(const QString& address) {
    static const QRegularExpression pattern(QStringLiteral("^[^\\s@?#&,;:<>\"'/\\\\%]+@[A-Za-z0-9.-]+$"));
    return pattern.match(address).hasMatch();
}
}  // namespace

QString configuredValue(const char* variable, const char* fallback) {
    // Trimming comes before the empty test, so a variable holding only spaces counts as unset and
    // gives the fallback.
    const QString value = qEnvironmentVariable(variable).trimmed();
    return value.isEmpty() ? QString::fromUtf8(fallback) : value;
}

bool isLoopbackHost(const QString& host) {
    if (host.compare(QStringLiteral("localhost"), Qt::CaseInsensitive) == 0) return true;
    // QHostAddress parses literal addresses only and makes no DNS lookup. Any other name yields a
    // null address and therefore false, even if it would resolve to this machine.
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

bool isTrustedWebAddress(const QUrl& url) {
    if (!url.isValid() || url.host().isEmpty()) return false;
    const QString scheme = url.scheme().toLower();
    return scheme == QStringLiteral("https") || (scheme == QStringLiteral("http") && isLoopbackHost(url.host()));
}

ServiceAddress endpoint(const QString& path) {
    const QString configured = configuredValue(baseURLVariable, GRIDWREN_SERVICE_BASE_URL_DEFAULT);
    // Strict mode makes a malformed address invalid instead of repairing it, so the check below
    // refuses it.
    QUrl base(configured, QUrl::StrictMode);
    // A query or fragment is refused too, since the service path is appended to the base's path
    // and such a tail would stay behind it.
    if (!isTrustedWebAddress(base) || base.hasQuery() || base.hasFragment()) {
        const QString error = QStringLiteral(
                                  "the service address \"%1\" (%2) was refused: it must be an https:// "
                                  "address, or http:// on this computer")
                                  .arg(configured, QString::fromLatin1(baseURLVariable));
        warnOnce(QStringLiteral("Gridwren: ") + error);
        return {QUrl(), error};
    }
    // Trailing slashes go because `path` brings its own: a base path of "/v1/" with
    // "/appcast.json" gives "/v1/appcast.json", and a bare "/" becomes empty.
    QString basePath = base.path();
    while (basePath.endsWith(u'/')) basePath.chop(1);
    base.setPath(basePath + path);
    return {base, QString()};
}

QString supportEmail() {
    const QString fallback = QString::fromUtf8(GRIDWREN_SUPPORT_EMAIL_DEFAULT);
    const QString configured = configuredValue(supportEmailVariable, GRIDWREN_SUPPORT_EMAIL_DEFAULT);
    if (isPlainMailAddress(configured)) return configured;
    warnOnce(QStringLiteral("Gridwren: the support address \"%1\" (%2) is not a plain mail address; using %3")
                 .arg(configured, QString::fromLatin1(supportEmailVariable), fallback));
    return fallback;
}

void warnOnce(const QString& message) {
    static QMutex mutex;
    static QSet<QString> shown;
    // The lock covers both the lookup and the insertion, so two threads with the same text can't
    // both print it.
    QMutexLocker lock(&mutex);
    if (shown.contains(message)) return;
    shown.insert(message);
    std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
}

}  // namespace ServiceSettings
