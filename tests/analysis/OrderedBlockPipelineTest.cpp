// The export's block pipeline: blocks come back in the order they were cut, whatever the number
// of workers and however long each takes to make, and a failure on either side ends the run with
// its exception after the workers have stopped.
#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/parallel/OrderedBlockPipeline.h"

namespace {
struct Block {
    std::size_t index = 0;
    std::string text;
};

// Runs `count` blocks through `threads` workers; block i's text is its number, made slowly for
// every seventh block so that later blocks overtake it.
std::vector<std::string> runBlocks(std::size_t threads, std::size_t count, std::size_t failMakeAt = SIZE_MAX,
                                   std::size_t failTakeAt = SIZE_MAX) {
    std::size_t next = 0;
    std::vector<std::string> taken;
    OrderedBlockPipeline::run<Block>(
        threads,
        [&](Block& block) {
            if (next == count) return false;
            block.index = next++;
            return true;
        },
        [&](Block& block) {
            if (block.index == failMakeAt) throw std::runtime_error("make failed");
            if (block.index % 7 == 0) std::this_thread::sleep_for(std::chrono::microseconds(200));
            block.text = std::to_string(block.index);
        },
        [&](const Block& block) {
            if (block.index == failTakeAt) throw std::runtime_error("take failed");
            taken.push_back(block.text);
        });
    return taken;
}
}  // namespace

TEST(OrderedBlockPipeline, BlocksComeBackInCutOrder) {
    for (const std::size_t threads : {0u, 1u, 3u, 8u}) {
        for (const std::size_t count : {0u, 1u, 5u, 500u}) {
            std::vector<std::string> expected;
            for (std::size_t i = 0; i < count; ++i) expected.push_back(std::to_string(i));
            EXPECT_EQ(runBlocks(threads, count), expected) << threads << " threads, " << count << " blocks";
        }
    }
}

TEST(OrderedBlockPipeline, AFailureOnEitherSideEndsTheRunWithItsException) {
    for (const std::size_t threads : {0u, 4u}) {
        EXPECT_THROW(runBlocks(threads, 300, 150), std::runtime_error) << threads;
        EXPECT_THROW(runBlocks(threads, 300, SIZE_MAX, 40), std::runtime_error) << threads;
    }
}
