// Every symbol the window and its sheets name draws a picture from an icon theme on a machine
// set up by the install script, never the style's generic stand-ins.
#include <gtest/gtest.h>

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>

#include "ui/SymbolIcon.h"

namespace {
// The symbol names used in the program's sources: SymbolIcon::icon("…") and the column types'
// icons (returned as `return "…";` by ColumnTypeIcon).
QSet<QString> symbolsInSources() {
    QSet<QString> names;
    const QRegularExpression call(QStringLiteral(R"(SymbolIcon::icon\("([^"]+)\"\))"));
    const QRegularExpression table(QStringLiteral(R"re(return "([a-z0-9.]+)";)re"));
    for (const char* folder : {"app", "ui", "sheets", "services"}) {
        QDirIterator files(QStringLiteral(GRIDWREN_SOURCE_DIR "/") + QString::fromLatin1(folder),
                           {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            QFile file(files.next());
            if (!file.open(QIODevice::ReadOnly)) continue;
            const QString text = QString::fromUtf8(file.readAll());
            for (const auto& pattern : {call, table}) {
                for (const QRegularExpressionMatch& match : pattern.globalMatch(text)) names.insert(match.captured(1));
            }
        }
    }
    return names;
}
}  // namespace

TEST(SymbolIcon, EverySymbolInUseHasAThemeIcon) {
    const QSet<QString> used = symbolsInSources();
    ASSERT_TRUE(used.contains(QStringLiteral("sidebar.right")));  // the toolbar's table is read
    ASSERT_TRUE(used.contains(QStringLiteral("number.square.fill")));  // and so are the column types
    for (const QString& name : used) {
        const QByteArray symbol = name.toUtf8();
        EXPECT_TRUE(SymbolIcon::symbolNames().contains(name)) << symbol.constData() << " has no entry";
        EXPECT_TRUE(SymbolIcon::hasThemeIcon(symbol.constData())) << symbol.constData();
        EXPECT_FALSE(SymbolIcon::icon(symbol.constData()).pixmap(18, 18).isNull()) << symbol.constData();
    }
}

TEST(SymbolIcon, IconsSayWhatTheCommandDoes) {
    // The pictures a user reported as wrong: diff as refresh arrows, export as a floppy disk,
    // the offline badge as a red dot, search as a document.
    EXPECT_EQ(SymbolIcon::themeName("arrow.left.arrow.right"), QStringLiteral("vcs-diff"));
    EXPECT_EQ(SymbolIcon::themeName("square.and.arrow.up"), QStringLiteral("document-export"));
    EXPECT_EQ(SymbolIcon::themeName("lock.fill"), QStringLiteral("object-locked"));
    EXPECT_EQ(SymbolIcon::themeName("magnifyingglass"), QStringLiteral("edit-find"));
    EXPECT_FALSE(SymbolIcon::icon("no.such.symbol").isNull());  // an unknown name still draws
}
