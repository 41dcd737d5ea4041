// Every symbol the window and its sheets name draws a picture from an icon theme on a machine
// set up by the install script, never the style's generic stand-ins.
#include <gtest/gtest.h>

#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QRegularExpression>

#include "ui/SymbolIcon.h"

namespace {
// The symbol names that `patterns` (each capturing the name) find in the program's sources.
QSet<QString> symbolsInSources(const std::initializer_list<QRegularExpression>& patterns) {
    QSet<QString> names;
    for (const char* folder : {"app", "ui", "sheets", "services"}) {
        QDirIterator files(QStringLiteral(GRIDWREN_SOURCE_DIR "/") + QString::fromLatin1(folder),
                           {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            QFile file(files.next());
            if (!file.open(QIODevice::ReadOnly)) continue;
            const QString text = QString::fromUtf8(file.readAll());
            for (const auto& pattern : patterns) {
                for (const QRegularExpressionMatch& match : pattern.globalMatch(text)) names.insert(match.captured(1));
            }
        }
    }
    return names;
}

// Symbols drawn as they are: SymbolIcon::icon("…") and the column types' icons (returned as
// `return "…";` by ColumnTypeIcon).
QSet<QString> symbolsInSources() {
    return symbolsInSources({QRegularExpression(QStringLiteral(R"(SymbolIcon::icon\("([^"]+)\"\))")),
                             QRegularExpression(QStringLiteral(R"re(return "([a-z0-9.]+)";)re"))});
}

// Symbols drawn in one colour: SymbolIcon::tinted("…", …) and SheetWidgets::symbol("…", …).
QSet<QString> tintedSymbolsInSources() {
    return symbolsInSources({QRegularExpression(QStringLiteral(R"((?:tinted|symbol)\("([^"]+)\",)"))});
}
// Whether some pixel of `image` is fully transparent, so that tinting leaves a shape, not a block.
bool hasClearPixels(const QImage& image) {
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(image.pixel(x, y)) == 0) return true;
        }
    }
    return false;
}
}  // namespace

TEST(SymbolIcon, EverySymbolInUseHasAThemeIcon) {
    const QSet<QString> used = symbolsInSources();
    ASSERT_TRUE(used.contains(QStringLiteral("sidebar.right")));       // the toolbar's table is read
    ASSERT_TRUE(used.contains(QStringLiteral("number.square.fill")));  // and so are the column types
    for (const QString& name : used) {
        const QByteArray symbol = name.toUtf8();
        EXPECT_TRUE(SymbolIcon::symbolNames().contains(name)) << symbol.constData() << " has no entry";
        EXPECT_TRUE(SymbolIcon::hasThemeIcon(symbol.constData())) << symbol.constData();
        EXPECT_FALSE(SymbolIcon::icon(symbol.constData()).pixmap(18, 18).isNull()) << symbol.constData();
    }
}

TEST(SymbolIcon, TintedSymbolsKeepTheirShape) {
    const QSet<QString> tinted = tintedSymbolsInSources();
    ASSERT_TRUE(tinted.contains(QStringLiteral("checkmark.circle.fill")));  // the feedback sheet's success mark
    for (const QString& name : tinted) {
        const QByteArray symbol = name.toUtf8();
        EXPECT_TRUE(SymbolIcon::hasThemeIcon(symbol.constData())) << symbol.constData();
        // Some themes file an emblem (a tile with a mark) under a plain name: tinted, it is a block.
        EXPECT_TRUE(hasClearPixels(SymbolIcon::tinted(symbol.constData(), Qt::red, 16).toImage()))
            << symbol.constData();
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
