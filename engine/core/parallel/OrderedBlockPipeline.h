// OrderedBlockPipeline: blocks of work made on every core and taken in order on the calling
// thread, without busy waiting. Worker threads cut the next block (in order, one at a time), make
// it, and put it in a ring of slots; the caller takes the blocks from the ring in order. Every
// wait, of a worker for a free slot or of the caller for the next block, sleeps on a condition
// variable: a pipeline of tasks would have its idle workers spin and yield whenever the disk is
// slower than the cores. The slots' blocks are reused from one turn to the next, so their buffers
// keep their capacity instead of coming from fresh pages.
//
//     OrderedBlockPipeline::run<Block>(threads, [&](Block& block) { return cutNext(block); },  // false: none left
//                                      [&](Block& block) { fill(block); },                   // on a worker
//                                      [&](const Block& block) { write(block); });           // in order, here
//
// An exception from `cut` or `make` ends the run and is thrown again on the calling thread; an
// exception from `take` stops the workers before it leaves run(). Workers that cannot be started
// are done without; with none, the caller cuts, makes and takes every block itself. Callers pass
// EngineThreads::count() as `threads`, so the pipeline follows the engine's one core count. It is
// the sibling of ParallelRanges for work whose results must leave in order while the next are made.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace OrderedBlockPipeline {

template <typename Block, typename Cut, typename Make, typename Take>
void run(std::size_t threads, Cut&& cut, Make&& make, Take&& take) {
    const std::size_t slotCount = 2 * std::max<std::size_t>(threads, 1);
    std::vector<Block> slots(slotCount);
    std::vector<char> ready(slotCount, 0);  // per slot: its block is made and not yet taken
    std::mutex lock;
    std::condition_variable slotFreed;  // workers wait here for room in the ring
    std::condition_variable blockMade;  // the caller waits here for the next block
    std::size_t cutCount = 0;           // blocks cut so far
    std::size_t takenCount = 0;         // blocks taken so far
    bool allCut = false;                // cut() said no block is left
    bool stop = false;                  // the caller left, or a worker failed
    std::exception_ptr failure;

    const auto work = [&] {
        std::unique_lock<std::mutex> guard(lock);
        while (true) {
            slotFreed.wait(guard, [&] { return stop || allCut || cutCount < takenCount + slotCount; });
            if (stop || allCut) return;
            const std::size_t index = cutCount;
            Block& block = slots[index % slotCount];
            try {
                if (!cut(block)) {
                    allCut = true;
                    slotFreed.notify_all();
                    blockMade.notify_one();
                    return;
                }
                ++cutCount;
                guard.unlock();
                make(block);
                guard.lock();
            } catch (...) {
                if (!guard.owns_lock()) guard.lock();
                if (!failure) failure = std::current_exception();
                stop = true;
                slotFreed.notify_all();
                blockMade.notify_one();
                return;
            }
            ready[index % slotCount] = 1;
            if (index == takenCount) blockMade.notify_one();
        }
    };

    std::vector<std::thread> workers;
    for (std::size_t i = 0; i < threads; ++i) {
        try {
            workers.emplace_back(work);
        } catch (const std::system_error&) {
            break;  // go on with the workers there are
        }
    }
    if (workers.empty()) {
        Block& block = slots.front();
        while (cut(block)) {
            make(block);
            take(block);
        }
        return;
    }
    // Whatever way the caller leaves, the workers stop and are joined first.
    struct Joiner {
        std::vector<std::thread>& workers;
        std::mutex& lock;
        std::condition_variable& slotFreed;
        bool& stop;
        ~Joiner() {
            {
                std::lock_guard<std::mutex> guard(lock);
                stop = true;
            }
            slotFreed.notify_all();
            for (std::thread& worker : workers) worker.join();
        }
    } joiner{workers, lock, slotFreed, stop};
    while (true) {
        std::unique_lock<std::mutex> guard(lock);
        const std::size_t slot = takenCount % slotCount;
        blockMade.wait(guard, [&] { return stop || ready[slot] || (allCut && takenCount == cutCount); });
        if (stop || !ready[slot]) break;
        guard.unlock();
        take(slots[slot]);
        guard.lock();
        ready[slot] = 0;
        ++takenCount;
        slotFreed.notify_one();
    }
    std::lock_guard<std::mutex> guard(lock);
    if (failure) std::rethrow_exception(failure);
}

}  // namespace OrderedBlockPipeline
