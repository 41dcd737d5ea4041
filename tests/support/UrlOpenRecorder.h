// UrlOpenRecorder: stands in for the browser and the mail program. While it lives, every
// QDesktopServices::openUrl of one of its schemes reaches it instead of the system, and is
// recorded; openUrl then reports success.
#pragma once

#include <QList>
#include <QObject>
#include <QStringList>
#include <QUrl>

class UrlOpenRecorder : public QObject {
    Q_OBJECT
public:
    explicit UrlOpenRecorder(QStringList schemes = {QStringLiteral("https"), QStringLiteral("http"),
                                                    QStringLiteral("mailto"), QStringLiteral("file")});
    ~UrlOpenRecorder() override;

    QList<QUrl> opened;  // in order

public slots:
    void open(const QUrl& url) { opened.append(url); }

private:
    QStringList schemes_;  // handled while alive
};
