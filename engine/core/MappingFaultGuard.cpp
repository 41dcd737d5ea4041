// The SIGBUS handler and its lock-free table of watched ranges. The handler only reads atomics,
// calls mmap (a plain system call on Linux) and, for faults that are not ours, sigaction and
// raise: all safe inside a signal handler.
#include "engine/core/MappingFaultGuard.h"

#include <atomic>
#include <cstdint>
#include <mutex>

#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

namespace {
constexpr int kSlotCount = 1024;  // mapped datasets at once; more are copied instead

struct WatchedRange {
    std::atomic<bool> inUse{false};        // claimed by watch(), released by unwatch()
    std::atomic<std::uintptr_t> begin{0};  // 0 while the slot is being filled or emptied
    std::atomic<std::uintptr_t> end{0};
    std::atomic<bool> lostFile{false};  // set by the handler
};

WatchedRange ranges[kSlotCount];
std::atomic<bool> anyRangeLostFile{false};
struct sigaction previousAction {};
std::uintptr_t pageSize = 4096;
std::once_flag installOnce;

// Hands a fault that is not in a watched range to whoever handled SIGBUS before us.
void passOn(int signal, siginfo_t* info, void* context) {
    if (previousAction.sa_flags & SA_SIGINFO) {
        if (previousAction.sa_sigaction) previousAction.sa_sigaction(signal, info, context);
        return;
    }
    if (previousAction.sa_handler != SIG_DFL && previousAction.sa_handler != SIG_IGN) {
        previousAction.sa_handler(signal);
        return;
    }
    // The default action (an ignored bus error cannot be ignored: the instruction would fault
    // for ever). The signal is blocked while we run, so it is delivered again on return.
    struct sigaction defaultAction {};
    defaultAction.sa_handler = SIG_DFL;
    sigemptyset(&defaultAction.sa_mask);
    sigaction(SIGBUS, &defaultAction, nullptr);
    raise(SIGBUS);
}

void onBusError(int signal, siginfo_t* info, void* context) {
    const auto address = reinterpret_cast<std::uintptr_t>(info->si_addr);
    if (info->si_code == BUS_ADRERR) {
        for (WatchedRange& range : ranges) {
            const std::uintptr_t begin = range.begin.load(std::memory_order_acquire);
            const std::uintptr_t end = range.end.load(std::memory_order_acquire);
            if (begin == 0 || address < begin || address >= end) continue;
            // Everything after the faulting page is past the end of the file as well.
            const std::uintptr_t page = address & ~(pageSize - 1);
            void* zeros = mmap(reinterpret_cast<void*>(page), end - page, PROT_READ,
                               MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0);
            if (zeros == MAP_FAILED) break;  // cannot recover: let the previous handler decide
            range.lostFile.store(true, std::memory_order_release);
            anyRangeLostFile.store(true, std::memory_order_release);
            return;
        }
    }
    passOn(signal, info, context);
}

void installHandler() {
    pageSize = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    struct sigaction action {};
    action.sa_sigaction = &onBusError;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    sigaction(SIGBUS, &action, &previousAction);
}
}  // namespace

namespace MappingFaultGuard {

int watch(void* begin, std::size_t length) {
    std::call_once(installOnce, installHandler);
    for (int slot = 0; slot < kSlotCount; ++slot) {
        bool expected = false;
        if (!ranges[slot].inUse.compare_exchange_strong(expected, true, std::memory_order_acq_rel)) continue;
        WatchedRange& range = ranges[slot];
        const auto first = reinterpret_cast<std::uintptr_t>(begin);
        range.lostFile.store(false, std::memory_order_relaxed);
        range.end.store(first + length, std::memory_order_release);
        range.begin.store(first, std::memory_order_release);
        return slot;
    }
    return -1;
}

bool lostFile(int slot) {
    return slot >= 0 && slot < kSlotCount && ranges[slot].lostFile.load(std::memory_order_acquire);
}

void unwatch(int slot) {
    if (slot < 0 || slot >= kSlotCount) return;
    WatchedRange& range = ranges[slot];
    range.begin.store(0, std::memory_order_release);
    range.end.store(0, std::memory_order_release);
    range.inUse.store(false, std::memory_order_release);
}

bool anyFileLost() { return anyRangeLostFile.load(std::memory_order_acquire); }

void noteFileChanged() { anyRangeLostFile.store(true, std::memory_order_release); }

}  // namespace MappingFaultGuard
