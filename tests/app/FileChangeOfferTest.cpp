// The window's offer to reload the file it shows when the file changes on disk: a write or a
// replacement brings up "The file changed on disk.", and "Reload" shows the file as it is now.
#include <gtest/gtest.h>

#include <QMessageBox>
#include <QPushButton>
#include <QUrl>
#include <cstdio>
#include <fstream>

#include "ContentViewTestSupport.h"
#include "support/TempDir.h"

namespace {

// The open reload offer of `view`, or null.
QMessageBox* reloadOffer(const ContentView& view) {
    for (QMessageBox* box : view.findChildren<QMessageBox*>()) {
        if (box->isVisible() && box->text() == QStringLiteral("The file changed on disk.")) return box;
    }
    return nullptr;
}

QPushButton* button(QMessageBox* box, const QString& text) {
    for (QAbstractButton* candidate : box->buttons()) {
        if (candidate->text() == text) return qobject_cast<QPushButton*>(candidate);
    }
    return nullptr;
}

}  // namespace

TEST(FileChangeOffer, AChangedFileIsOfferedForReloadAndReloads) {
    TempDir dir;
    ContentView view;
    view.resize(900, 600);
    view.show();
    struct Case {
        const char* name;
        void (*change)(const std::string& path);
        std::int64_t rowsAfter;
    };
    const Case cases[] = {
        {"appended", [](const std::string& path) { std::ofstream(path, std::ios::app) << "3,c\n"; }, 3},
        {"replaced by rename",
         [](const std::string& path) {
             std::ofstream(path + ".new") << "id,name\n9,z\n";
             ASSERT_EQ(std::rename((path + ".new").c_str(), path.c_str()), 0);
         },
         1},
    };
    for (const Case& c : cases) {
        const std::string path = dir.write(std::string(c.name) + ".csv", "id,name\n1,a\n2,b\n");
        view.loadFile(QUrl::fromLocalFile(QString::fromStdString(path)));
        ASSERT_TRUE(waitForIdle(view)) << c.name;
        ASSERT_EQ(view.state().dataset->rowCount(), 2) << c.name;
        EXPECT_FALSE(reloadOffer(view)) << c.name;

        c.change(path);
        ASSERT_TRUE(QTest::qWaitFor([&] { return reloadOffer(view) != nullptr; })) << c.name;
        QMessageBox* offer = reloadOffer(view);
        ASSERT_TRUE(button(offer, QStringLiteral("Not Now"))) << c.name;
        QPushButton* reload = button(offer, QStringLiteral("Reload"));
        ASSERT_TRUE(reload) << c.name;
        reload->click();
        ASSERT_TRUE(QTest::qWaitFor([&] { return view.isIdle() && view.state().dataset->rowCount() == c.rowsAfter; }))
            << c.name;
        EXPECT_FALSE(reloadOffer(view)) << c.name;
    }
}
