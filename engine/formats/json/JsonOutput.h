// JsonOutput: the growable byte sink the JSON value writer fills. It lives in a ByteBuffer, where
// capacity that is reserved but never written costs no resident memory (large buffers are
// anonymous mappings), so the rewrite of a JSON array can reserve as much as its input.
//
//     JsonOutput out(1 << 20);
//     out.append("{}", 2);
//     std::string_view written = out.view();
#pragma once

#include <algorithm>
#include <cstring>
#include <string_view>
#include <utility>

#include "engine/core/ByteBuffer.h"
#include "engine/formats/json/JsonByteOps.h"

class JsonOutput {
public:
    // An empty sink with room for `capacity` bytes before it has to grow.
    explicit JsonOutput(std::size_t capacity = 256)
        : buffer_(ByteBuffer::allocate(std::max<std::size_t>(capacity, 16))) {}

    std::size_t size() const { return size_; }
    std::string_view view() const { return {buffer_.data(), size_}; }
    const char* data() const { return buffer_.data(); }

    void push_back(char byte) {
        if (size_ == buffer_.size()) grow(1);
        buffer_.mutableData()[size_++] = byte;
    }
    void append(const char* bytes, std::size_t count) {
        if (count > buffer_.size() - size_) grow(count);
        JsonByteOps::copy(buffer_.mutableData() + size_, bytes, count);
        size_ += count;
    }
    void append(std::string_view bytes) { append(bytes.data(), bytes.size()); }
    // Appends `text` between double quotes, as it is (the caller has checked it needs no escape).
    void appendQuoted(std::string_view text) {
        if (text.size() + 2 > buffer_.size() - size_) grow(text.size() + 2);
        char* at = buffer_.mutableData() + size_;
        at[0] = '"';
        JsonByteOps::copy(at + 1, text.data(), text.size());
        at[text.size() + 1] = '"';
        size_ += text.size() + 2;
    }
    // Drops everything after the first `size` bytes; never grows.
    void truncate(std::size_t size) { size_ = std::min(size, size_); }

private:
    // Moves to a buffer with room for at least `extra` more bytes.
    void grow(std::size_t extra) {
        ByteBuffer larger = ByteBuffer::allocate(std::max(buffer_.size() * 2, size_ + extra));
        std::memcpy(larger.mutableData(), buffer_.data(), size_);
        buffer_ = std::move(larger);
    }

    ByteBuffer buffer_;     // the bytes; its size() is the capacity of this sink
    std::size_t size_ = 0;  // bytes written so far
};
