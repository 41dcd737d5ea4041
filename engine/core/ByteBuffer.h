// ByteBuffer: an owned, immutable-after-fill block of bytes that a dataset keeps for its lifetime.
//
// Large buffers live in anonymous memory advised for transparent huge pages: with 4 KiB pages,
// faulting in a file-sized buffer costs far more than reading the file. Every buffer keeps at
// least `kReadablePadding` zeroed bytes readable past its end, so vectorised scanners and the
// JSON parser may read a little beyond the last byte without copying.
//
//     ByteBuffer buffer = ByteBuffer::allocate(size);   // writable until handed to a dataset
//     std::memcpy(buffer.mutableData(), source, size);
//     std::string_view bytes = buffer.view();
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

class ByteBuffer {
public:
    static constexpr std::size_t kReadablePadding = 64;  // zeroed bytes readable after size()

    ByteBuffer() = default;
    ~ByteBuffer();
    ByteBuffer(ByteBuffer&& other) noexcept;
    ByteBuffer& operator=(ByteBuffer&& other) noexcept;
    ByteBuffer(const ByteBuffer&) = delete;
    ByteBuffer& operator=(const ByteBuffer&) = delete;

    // A zero-filled buffer of `size` bytes (plus the padding). Throws std::bad_alloc on failure.
    static ByteBuffer allocate(std::size_t size);
    // A buffer holding a copy of `bytes`.
    static ByteBuffer copyOf(std::string_view bytes);

    const char* data() const { return data_ ? data_ : emptyBytes(); }
    char* mutableData() { return data_; }
    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    std::string_view view() const { return {data(), size_}; }
    const std::uint8_t* bytes() const { return reinterpret_cast<const std::uint8_t*>(data()); }

    // Shortens the visible size (never grows it); the padding after the new end is zeroed.
    void truncate(std::size_t newSize);

private:
    static const char* emptyBytes();
    void release();

    char* data_ = nullptr;      // start of the bytes; null for an empty buffer
    std::size_t size_ = 0;      // visible byte count
    std::size_t capacity_ = 0;  // bytes owned, padding included
    bool mapped_ = false;       // true when the bytes come from mmap and go back with munmap
};
