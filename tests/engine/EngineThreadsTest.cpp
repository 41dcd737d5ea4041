// The engine's one core count: the cgroup quota's arithmetic and the affinity mask it honours.
#include <gtest/gtest.h>

#include <sched.h>

#include <optional>
#include <string_view>

#include "engine/core/parallel/EngineThreads.h"

TEST(EngineThreads, ACgroupQuotaGrantsItsCoresRoundedUp) {
    const struct {
        std::string_view cpuMax;
        std::optional<unsigned> cores;
    } cases[] = {
        {"max 100000", std::nullopt},                         // no limit
        {"200000 100000", 2u},        {"150000 100000", 2u},  // one and a half cores: both run part of the time
        {"50000 100000", 1u},         {"1000 100000", 1u},      {"0 100000", std::nullopt},
        {"", std::nullopt},           {"100000", std::nullopt}, {"abc 100000", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(EngineThreads::coresOfQuota(c.cpuMax), c.cores) << c.cpuMax;
}

TEST(EngineThreads, TheCountStaysWithinTheAffinityMask) {
    cpu_set_t set;
    CPU_ZERO(&set);
    ASSERT_EQ(sched_getaffinity(0, sizeof set, &set), 0);
    const unsigned threads = EngineThreads::count();
    EXPECT_GE(threads, 1u);
    EXPECT_LE(threads, static_cast<unsigned>(CPU_COUNT(&set)));
    EXPECT_EQ(EngineThreads::count(), threads);  // decided once
}
