// Helpers for the main-window tests: a window on the offscreen platform, waiting for its
// background runs and typing into the open panel. Runs are held with TestRunGate.
#pragma once

#include <QFileDialog>
#include <QLineEdit>
#include <QTest>

#include "CitiesFixture.h"
#include "QtPrinters.h"
#include "TestRunGate.h"
#include "app/window/ContentView.h"

// Waits until the window has no background run in flight. Returns false after `timeoutMs`.
inline bool waitForIdle(const ContentView& view, int timeoutMs = 10000) {
    return QTest::qWaitFor([&] { return view.isIdle(); }, timeoutMs);
}

// Types `text` into the panel's file-name field and presses Return, as a user does: in the
// active panel, with the keyboard focus in that field.
inline void typeIntoPanel(QFileDialog* panel, const QString& text) {
    auto* name = panel->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_TRUE(name);
    panel->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(panel));
    name->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return name->hasFocus(); }));
    name->selectAll();
    QTest::keyClicks(name, text);
    QTest::keyClick(name, Qt::Key_Return);
}
