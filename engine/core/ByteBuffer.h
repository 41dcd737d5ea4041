// ByteBuffer: an owned, immutable-after-fill block of bytes that a dataset keeps for its lifetime.
//
// A file read as it stands is mapped read-only: its pages stay in the page cache, which keeps
// what is used and drops the rest. Other large buffers live in anonymous memory advised for
// transparent huge pages: with 4 KiB pages, faulting in a file-sized buffer costs far more than
// reading the file. Every buffer keeps at least `kReadablePadding` zeroed bytes readable past its
// end, so vectorised scanners and the JSON parser may read a little beyond the last byte without
// copying.
//
//     ByteBuffer buffer = ByteBuffer::allocate(size);   // writable until handed to a dataset
//     std::memcpy(buffer.mutableData(), source, size);
//     std::string_view bytes = buffer.view();
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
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
    // The first `size` bytes of the open file `descriptor`, mapped read-only and guarded by
    // MappingFaultGuard. The buffer keeps a descriptor of the file, to tell later whether it was
    // written to. Throws SystemError when the kernel refuses the mapping (ENOMEM when no address
    // space or guard slot is left).
    static ByteBuffer mapFile(int descriptor, std::size_t size);
    // A read-only buffer over all of `owner`'s bytes (its padding included), keeping `owner`
    // alive. It answers fileChanged(), lostFileBytes() and adviseSequential() for the owner.
    static ByteBuffer sharing(std::shared_ptr<const ByteBuffer> owner);

    const char* data() const { return data_ ? data_ : emptyBytes(); }
    // Null for a file mapping or shared bytes, which are never written.
    char* mutableData() { return isReadOnly() ? nullptr : data_; }
    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    std::string_view view() const { return {data(), size_}; }
    const std::uint8_t* bytes() const { return reinterpret_cast<const std::uint8_t*>(data()); }

    // Shortens the visible size (never grows it); the padding after the new end is zeroed.
    // Not for read-only buffers.
    void truncate(std::size_t newSize);

    bool isFileMapping() const { return storage_ == Storage::fileMapping; }
    // Whether the bytes must not be written: a file mapping, or bytes shared with another buffer.
    bool isReadOnly() const { return storage_ == Storage::fileMapping || storage_ == Storage::shared; }
    // Whether this buffer and `other` hold the very same bytes (one shares the other's).
    bool sameBytesAs(const ByteBuffer& other) const { return data_ != nullptr && data_ == other.data_; }
    // True when the mapped file became shorter and some of its bytes read as zeros since.
    bool lostFileBytes() const;
    // True when the mapped file lost bytes, or its size or modification time is no longer what it
    // was when mapped: what was read through the mapping may mix old and new bytes. An operation
    // asks when it ends. False for other buffers.
    bool fileChanged() const;
    // Tells the kernel whether the mapping is about to be read front to back (read ahead far,
    // drop behind) or at random. Does nothing for other buffers.
    void adviseSequential(bool sequential) const;

private:
    enum class Storage : std::uint8_t {
        heap,         // calloc
        anonymous,    // anonymous huge-page mapping
        fileMapping,  // read-only file mapping, zero pages after it for the padding
        shared,       // another buffer's bytes, read-only; owner_ keeps them
    };

    static const char* emptyBytes();
    void release();

    char* data_ = nullptr;             // start of the bytes; null for an empty buffer
    std::size_t size_ = 0;             // visible byte count
    std::size_t capacity_ = 0;         // bytes owned, padding included
    Storage storage_ = Storage::heap;  // where the bytes live and how they go back
    int guardSlot_ = -1;               // the MappingFaultGuard slot of a file mapping
    int fileDescriptor_ = -1;          // the mapped file, kept open to check it for writes
    std::int64_t fileSize_ = 0;        // its size and modification time when mapped
    std::int64_t fileModified_ = 0;    // (nanoseconds since the epoch)
    // The buffer whose bytes a shared buffer shows.
    std::shared_ptr<const ByteBuffer> owner_;
};
