// GrowingBuffer: fills a ByteBuffer whose final size is not known in advance (a decompressed
// stream, standard input). It reserves address space for the largest buffer the process could
// hold; only the pages written are ever backed by memory, so the buffer costs what it holds and
// its bytes are never copied to grow it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/core/ByteBuffer.h"

class GrowingBuffer {
public:
    GrowingBuffer();

    // Room for at least `minimum` more bytes at writePosition(); throws ResourceError when the
    // memory the process can get is exhausted.
    char* writePosition(std::size_t minimum);
    std::size_t room() const { return buffer_.size() - filled_; }
    void commit(std::size_t count) { filled_ += count; }
    std::size_t size() const { return filled_; }
    const char* data() const { return buffer_.data(); }

    // The buffer, cut to the bytes written.
    ByteBuffer finish() &&;

private:
    ByteBuffer buffer_;
    std::size_t filled_ = 0;
};
