// The process-wide hook of RunGate, read without a lock while none is installed.
#include "ui/runs/RunGate.h"

#include <atomic>
#include <memory>
#include <mutex>

namespace {
std::atomic<bool> installed{false};
std::mutex hookMutex;
std::shared_ptr<const RunGate::Hook> currentHook;  // guarded by hookMutex
}  // namespace

void RunGate::setHookForTesting(Hook hook) {
    std::lock_guard lock(hookMutex);
    currentHook = hook ? std::make_shared<const Hook>(std::move(hook)) : nullptr;
    installed.store(currentHook != nullptr, std::memory_order_release);
}

void RunGate::pass(const Point& point) {
    if (!installed.load(std::memory_order_acquire)) return;
    std::shared_ptr<const Hook> hook;
    {
        std::lock_guard lock(hookMutex);
        hook = currentHook;
    }
    // Called outside the lock: a hook that waits must not keep others from being installed.
    if (hook) (*hook)(point);
}
