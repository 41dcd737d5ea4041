// UrlOpenRecorder: stands in for the browser and the mail program. While it lives, every
// QDesktopServices::openUrl of one of its schemes reaches it instead of the system, and is
// recorded; openUrl then reports success. It also stands for the desktop's browser setting
// ($BROWSER), so the code that checks for a browser before opening finds one.
#pragma once

#include <QList>
#include <QObject>
#include <QStringList>
#include <QUrl>
#include <optional>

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
    QStringList schemes_;                     // handled while alive
    std::optional<QByteArray> savedBrowser_;  // $BROWSER before, to put back
};
