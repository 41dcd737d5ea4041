// ByteBuffer: huge-page-advised anonymous memory for big buffers, the heap for small ones, and
// read-only file mappings.
#include "engine/core/ByteBuffer.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

#include "engine/core/HugePageAllocator.h"
#include "engine/core/MappingFaultGuard.h"
#include "engine/core/TabularEngineError.h"

#if defined(__unix__) || defined(__APPLE__)
#define GRIDWREN_HAVE_MMAP 1
#include <sys/mman.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {
constexpr std::size_t kMapThreshold = 1 << 20;  // below this the heap is cheaper than a mapping
constexpr std::size_t kHugePageSize = 2 << 20;  // what one page-table entry maps at the level above pages

#ifdef GRIDWREN_HAVE_MMAP
// `capacity` bytes of address space, readable zeros, starting at a multiple of kHugePageSize when
// the area spans one. A file mapped at such an address can have the page cache's large folios
// mapped whole, one entry per 2 MiB, instead of one per 4 KiB page: on virtual machines, where
// every new page-table entry costs a trip through the hypervisor, the first read of a 1 GB file
// took 0.6-1.0 s that way instead of 0.1 s. Nothing is lost when the cache holds small pages.
void* reserveAlignedArea(std::size_t capacity) {
    const std::size_t slack = capacity >= kHugePageSize ? kHugePageSize : 0;
    void* reserved = mmap(nullptr, capacity + slack, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (reserved == MAP_FAILED) return MAP_FAILED;
    const auto start = reinterpret_cast<std::uintptr_t>(reserved);
    const std::uintptr_t aligned = slack ? (start + slack - 1) & ~(std::uintptr_t{slack} - 1) : start;
    if (aligned > start) munmap(reserved, aligned - start);
    if (const std::uintptr_t tail = start + capacity + slack - (aligned + capacity); tail > 0) {
        munmap(reinterpret_cast<void*>(aligned + capacity), tail);
    }
    return reinterpret_cast<void*>(aligned);
}

std::int64_t modificationTime(const struct stat& status) {
    return static_cast<std::int64_t>(status.st_mtim.tv_sec) * 1'000'000'000 + status.st_mtim.tv_nsec;
}
#endif
}  // namespace

ByteBuffer::~ByteBuffer() { release(); }

ByteBuffer::ByteBuffer(ByteBuffer&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)),
      capacity_(std::exchange(other.capacity_, 0)), storage_(std::exchange(other.storage_, Storage::heap)),
      guardSlot_(std::exchange(other.guardSlot_, -1)), fileDescriptor_(std::exchange(other.fileDescriptor_, -1)),
      fileSize_(other.fileSize_), fileModified_(other.fileModified_), owner_(std::move(other.owner_)) {}

ByteBuffer& ByteBuffer::operator=(ByteBuffer&& other) noexcept {
    if (this != &other) {
        release();
        data_ = std::exchange(other.data_, nullptr);
        size_ = std::exchange(other.size_, 0);
        capacity_ = std::exchange(other.capacity_, 0);
        storage_ = std::exchange(other.storage_, Storage::heap);
        guardSlot_ = std::exchange(other.guardSlot_, -1);
        fileDescriptor_ = std::exchange(other.fileDescriptor_, -1);
        fileSize_ = other.fileSize_;
        fileModified_ = other.fileModified_;
        owner_ = std::move(other.owner_);
    }
    return *this;
}

ByteBuffer ByteBuffer::allocate(std::size_t size) {
    ByteBuffer buffer;
    if (size == 0) return buffer;
    const std::size_t capacity = size + kReadablePadding;
#ifdef GRIDWREN_HAVE_MMAP
    if (capacity >= kMapThreshold) {
        buffer.data_ = static_cast<char*>(HugePages::map(capacity));  // anonymous mappings arrive zero-filled
        buffer.storage_ = Storage::anonymous;
    }
#endif
    if (!buffer.data_) {
        buffer.data_ = static_cast<char*>(std::calloc(capacity, 1));
        if (!buffer.data_) throw std::bad_alloc();
    }
    buffer.size_ = size;
    buffer.capacity_ = capacity;
    return buffer;
}

ByteBuffer ByteBuffer::copyOf(std::string_view bytes) {
    ByteBuffer buffer = allocate(bytes.size());
    if (!bytes.empty()) std::memcpy(buffer.data_, bytes.data(), bytes.size());
    return buffer;
}

ByteBuffer ByteBuffer::mapFile(int descriptor, std::size_t size) {
    ByteBuffer buffer;
    if (size == 0) return buffer;
#ifdef GRIDWREN_HAVE_MMAP
    // Zero pages first, over the file's size and the padding; then the file over their start.
    // The rest of the file's last page reads as zeros too, so the padding is zero either way.
    const auto pageSize = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    const std::size_t capacity = (size + kReadablePadding + pageSize - 1) / pageSize * pageSize;
    void* area = reserveAlignedArea(capacity);
    if (area == MAP_FAILED) throw SystemError(errno);
    if (mmap(area, size, PROT_READ, MAP_SHARED | MAP_FIXED, descriptor, 0) == MAP_FAILED) {
        const int error = errno;
        munmap(area, capacity);
        throw SystemError(error);
    }
    struct stat identity {};
    const int kept = ::fcntl(descriptor, F_DUPFD_CLOEXEC, 0);
    if (kept < 0 || ::fstat(kept, &identity) != 0) {
        const int error = errno;
        if (kept >= 0) ::close(kept);
        munmap(area, capacity);
        throw SystemError(error);
    }
    const int slot = MappingFaultGuard::watch(area, capacity);
    if (slot < 0) {
        ::close(kept);
        munmap(area, capacity);
        throw SystemError(ENOMEM);
    }
    buffer.fileDescriptor_ = kept;
    buffer.fileSize_ = identity.st_size;
    buffer.fileModified_ = modificationTime(identity);
    buffer.data_ = static_cast<char*>(area);
    buffer.size_ = size;
    buffer.capacity_ = capacity;
    buffer.storage_ = Storage::fileMapping;
    buffer.guardSlot_ = slot;
    return buffer;
#else
    (void)descriptor;
    throw SystemError(ENOSYS);
#endif
}

ByteBuffer ByteBuffer::sharing(std::shared_ptr<const ByteBuffer> owner) {
    ByteBuffer buffer;
    if (!owner || owner->empty()) return buffer;
    // The bytes are only ever read through this buffer: mutableData() refuses them.
    buffer.data_ = const_cast<char*>(owner->data_);
    buffer.size_ = owner->size_;
    buffer.storage_ = Storage::shared;
    buffer.owner_ = std::move(owner);
    return buffer;
}

void ByteBuffer::truncate(std::size_t newSize) {
    if (newSize >= size_ || isReadOnly()) return;
    std::memset(data_ + newSize, 0, kReadablePadding);
    size_ = newSize;
}

bool ByteBuffer::lostFileBytes() const {
    if (storage_ == Storage::shared) return owner_->lostFileBytes();
    return storage_ == Storage::fileMapping && MappingFaultGuard::lostFile(guardSlot_);
}

bool ByteBuffer::fileChanged() const {
    if (storage_ == Storage::shared) return owner_->fileChanged();
    if (storage_ != Storage::fileMapping) return false;
    if (lostFileBytes()) return true;
#ifdef GRIDWREN_HAVE_MMAP
    struct stat now {};
    if (::fstat(fileDescriptor_, &now) != 0) return true;
    return now.st_size != fileSize_ || modificationTime(now) != fileModified_;
#else
    return false;
#endif
}

void ByteBuffer::adviseSequential(bool sequential) const {
    if (storage_ == Storage::shared) return owner_->adviseSequential(sequential);
#ifdef GRIDWREN_HAVE_MMAP
    if (storage_ == Storage::fileMapping) madvise(data_, capacity_, sequential ? MADV_SEQUENTIAL : MADV_NORMAL);
#else
    (void)sequential;
#endif
}

const char* ByteBuffer::emptyBytes() {
    static const char zeros[kReadablePadding] = {};
    return zeros;
}

void ByteBuffer::release() {
    if (!data_) return;
    if (storage_ == Storage::shared) {
        owner_.reset();  // the owner frees the bytes when it is their last holder
    }
#ifdef GRIDWREN_HAVE_MMAP
    else if (storage_ == Storage::fileMapping) {
        // A one-shot program asks MappingFaultGuard after its datasets are gone.
        if (fileChanged()) MappingFaultGuard::noteFileChanged();
        ::close(fileDescriptor_);
        MappingFaultGuard::unwatch(guardSlot_);
        munmap(data_, capacity_);
    } else if (storage_ == Storage::anonymous) {
        HugePages::unmap(data_, capacity_);
    }
#endif
    else {
        std::free(data_);
    }
    data_ = nullptr;
    size_ = capacity_ = 0;
    storage_ = Storage::heap;
    guardSlot_ = -1;
    fileDescriptor_ = -1;
}
