// GrowingBuffer: one reservation of address space, refused step by step down to 64 MiB where the
// kernel will not promise that much.
#include "engine/formats/input/GrowingBuffer.h"

#include <algorithm>
#include <new>

#include "engine/core/MemoryBudget.h"
#include "engine/core/TabularEngineError.h"

namespace {
constexpr std::uint64_t kLargestReservation = std::uint64_t{64} << 30;
constexpr std::uint64_t kSmallestReservation = std::uint64_t{64} << 20;
}  // namespace

GrowingBuffer::GrowingBuffer() {
    // Dividing before multiplying cannot overflow; 16 GiB allocatable gives a 12 GiB reservation.
    std::uint64_t reservation = std::min(kLargestReservation, MemoryBudget::allocatableBytes() / 4 * 3);
    reservation = std::max(reservation, kSmallestReservation);
    while (true) {
        try {
            buffer_ = ByteBuffer::allocate(static_cast<std::size_t>(reservation));
            return;
        } catch (const std::bad_alloc&) {
            // Halving can land below the floor: after a refusal at 100 MiB, 50 MiB is still tried,
            // and only a refusal there is passed on.
            if (reservation <= kSmallestReservation) throw;
            reservation /= 2;
        }
    }
}

char* GrowingBuffer::writePosition(std::size_t minimum) {
    // Capacity stays what the constructor obtained: growing here would move bytes that a watcher's
    // thread may be reading through data().
    if (room() < minimum) throw ResourceError::fileTooLarge(filled_ + minimum);
    return buffer_.mutableData() + filled_;
}

ByteBuffer GrowingBuffer::finish() && {
    buffer_.truncate(filled_);
    // With nothing written, the caller gets a fresh empty buffer instead of the reservation.
    if (filled_ == 0) return ByteBuffer();
    return std::move(buffer_);
}
