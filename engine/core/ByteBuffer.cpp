// ByteBuffer: huge-page-advised anonymous memory for big buffers, the heap for small ones.
#include "engine/core/ByteBuffer.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

#if defined(__unix__) || defined(__APPLE__)
#include <sys/mman.h>
#define GRIDWREN_HAVE_MMAP 1
#endif

namespace {
constexpr std::size_t kMapThreshold = 1 << 20;  // below this the heap is cheaper than a mapping
}

ByteBuffer::~ByteBuffer() { release(); }

ByteBuffer::ByteBuffer(ByteBuffer&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)),
      size_(std::exchange(other.size_, 0)),
      capacity_(std::exchange(other.capacity_, 0)),
      mapped_(std::exchange(other.mapped_, false)) {}

ByteBuffer& ByteBuffer::operator=(ByteBuffer&& other) noexcept {
    if (this != &other) {
        release();
        data_ = std::exchange(other.data_, nullptr);
        size_ = std::exchange(other.size_, 0);
        capacity_ = std::exchange(other.capacity_, 0);
        mapped_ = std::exchange(other.mapped_, false);
    }
    return *this;
}

ByteBuffer ByteBuffer::allocate(std::size_t size) {
    ByteBuffer buffer;
    if (size == 0) return buffer;
    const std::size_t capacity = size + kReadablePadding;
#ifdef GRIDWREN_HAVE_MMAP
    if (capacity >= kMapThreshold) {
        void* memory = mmap(nullptr, capacity, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (memory == MAP_FAILED) throw std::bad_alloc();
#ifdef MADV_HUGEPAGE
        madvise(memory, capacity, MADV_HUGEPAGE);
#endif
        buffer.data_ = static_cast<char*>(memory);  // anonymous mappings arrive zero-filled
        buffer.mapped_ = true;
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

void ByteBuffer::truncate(std::size_t newSize) {
    if (newSize >= size_) return;
    std::memset(data_ + newSize, 0, kReadablePadding);
    size_ = newSize;
}

const char* ByteBuffer::emptyBytes() {
    static const char zeros[kReadablePadding] = {};
    return zeros;
}

void ByteBuffer::release() {
    if (!data_) return;
#ifdef GRIDWREN_HAVE_MMAP
    if (mapped_) {
        munmap(data_, capacity_);
    } else
#endif
    {
        std::free(data_);
    }
    data_ = nullptr;
    size_ = capacity_ = 0;
    mapped_ = false;
}
