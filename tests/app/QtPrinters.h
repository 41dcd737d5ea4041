// Readable GoogleTest output for Qt texts and URLs.
#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>
#include <ostream>

// GoogleTest finds these overloads by argument type, so they stay in the global namespace beside
// Qt's classes; inline lets several tests include them.
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }
inline void PrintTo(const QStringList& texts, std::ostream* out) {
    *out << '[' << texts.join(QStringLiteral(", ")).toStdString() << ']';
}
inline void PrintTo(const QUrl& url, std::ostream* out) { *out << url.toString().toStdString(); }
