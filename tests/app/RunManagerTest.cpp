// RunManager's contract on its own: every run comes back exactly once (applied, failed or, when
// superseded, silently), a stale ticket skips the work and drops the result or failure, and
// every run passes the gate at its start and when its work is done.
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>
#include <atomic>
#include <chrono>
#include <new>
#include <stdexcept>
#include <thread>
#include <vector>

#include "TestRunGate.h"
#include "ui/runs/RunManager.h"

namespace {
const QString kLane = QStringLiteral("work");
const QString kKind = QStringLiteral("test.work");

class RunManagerTest : public ::testing::Test {
protected:
    void TearDown() override {
        gate.releaseAll();
        EXPECT_TRUE(QTest::qWaitFor([&] { return runs.isIdle(); }, 10000));
    }

    TestRunGate gate;
    RunManager runs{nullptr, {{kLane, 4}}};  // room for every run below at once
    std::vector<int> applied;
    std::atomic<int> worked{0};
};

TEST_F(RunManagerTest, OnlyTheNewestTicketOfAKindIsAppliedAndAStaleOneSkipsItsWork) {
    gate.hold(kKind);
    QSignalSpy idle(&runs, &RunManager::idle);
    for (int value : {1, 2, 3}) {
        runs.start(
            kLane, QStringLiteral("work"), runs.request(kKind),
            [this, value] {
                ++worked;
                return value;
            },
            [this](int result) { applied.push_back(result); });
    }
    EXPECT_EQ(runs.generation(kKind), 3u);
    EXPECT_EQ(runs.inFlight(), 3);
    gate.release(kKind, 3);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !applied.empty(); }));
    gate.releaseAll();
    ASSERT_TRUE(QTest::qWaitFor([&] { return runs.isIdle(); }));
    EXPECT_EQ(applied, std::vector<int>{3});
    EXPECT_EQ(worked.load(), 1);  // the two stale runs never did their work
    EXPECT_EQ(idle.count(), 1);
}

TEST_F(RunManagerTest, AFailureIsReportedOnlyWhileItsTicketIsCurrent) {
    QSignalSpy failed(&runs, &RunManager::failed);
    gate.hold(kKind, TestRunGate::Stage::done);
    const auto failing = [] {
        throw std::runtime_error("disk on fire");
        return 0;
    };
    runs.start(kLane, QStringLiteral("work"), runs.request(kKind), failing, [](int) {});
    ASSERT_TRUE(gate.waitUntilHeld(kKind, 1));
    runs.supersede(kKind);  // e.g. a new dataset
    gate.releaseAll();
    ASSERT_TRUE(QTest::qWaitFor([&] { return runs.isIdle(); }));
    EXPECT_EQ(failed.count(), 0);

    runs.start(kLane, QStringLiteral("work"), runs.request(kKind), failing, [](int) {});
    runs.start(
        kLane, QStringLiteral("write the file"),
        [] {
            throw std::bad_alloc();
            return 0;
        },
        [](int) {});
    ASSERT_TRUE(QTest::qWaitFor([&] { return runs.isIdle(); }));
    ASSERT_EQ(failed.count(), 2);
    QStringList messages;
    for (const QList<QVariant>& arguments : failed) messages << arguments.at(1).toString();
    messages.sort();
    EXPECT_EQ(messages, (QStringList{"Not enough memory to write the file.", "disk on fire"}));
}

TEST_F(RunManagerTest, ShutdownDropsQueuedRunsAndAppliesNothingMore) {
    RunManager single(nullptr, {{kLane, 1}});
    gate.hold(kLane);
    for (int value : {1, 2, 3})
        single.start(
            kLane, QStringLiteral("work"), [value] { return value; },
            [this](int result) { applied.push_back(result); });
    ASSERT_TRUE(gate.waitUntilHeld(kLane, 0));
    std::thread release([this] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        gate.releaseAll();
    });
    single.shutdown();  // waits for the running one; the two queued never start
    release.join();
    QTest::qWait(50);
    EXPECT_TRUE(applied.empty());
    EXPECT_EQ(gate.started(kLane), 1);
}
}  // namespace
