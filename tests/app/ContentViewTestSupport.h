// Helpers for the main-window tests: a window on the offscreen platform, waiting for its
// background runs, typing into the open panel, and a gate that holds chosen runs until the
// test lets them go.
#pragma once

#include <QFileDialog>
#include <QLineEdit>
#include <QTest>
#include <condition_variable>
#include <mutex>
#include <set>
#include <utility>

#include "QtPrinters.h"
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

// Holds every run of the chosen kinds at its start until release() names its generation.
class RunGate {
public:
    using Kind = ContentView::BackgroundRun;

    explicit RunGate(std::set<Kind> heldKinds) : held_(std::move(heldKinds)) {}
    ~RunGate() { releaseAll(); }

    ContentView::BackgroundGate hook() {
        return [this](Kind kind, std::uint64_t generation) {
            std::unique_lock lock(mutex_);
            if (!held_.contains(kind)) return;
            changed_.wait(lock, [&] { return all_ || released_.contains({kind, generation}); });
        };
    }
    void release(Kind kind, std::uint64_t generation) {
        {
            std::lock_guard lock(mutex_);
            released_.insert({kind, generation});
        }
        changed_.notify_all();
    }
    void releaseAll() {
        {
            std::lock_guard lock(mutex_);
            all_ = true;
        }
        changed_.notify_all();
    }

private:
    std::set<Kind> held_;                                // kinds that wait
    std::set<std::pair<Kind, std::uint64_t>> released_;  // runs allowed to go on
    bool all_ = false;                                   // everything may go on
    std::mutex mutex_;
    std::condition_variable changed_;
};
