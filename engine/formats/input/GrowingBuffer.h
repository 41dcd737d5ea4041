// GrowingBuffer: fills a ByteBuffer whose final size is not known in advance (a decompressed
// stream, standard input). It reserves address space for the largest buffer the process could
// hold; only the pages written are ever backed by memory, so the buffer costs what it holds and
// its bytes are never copied to grow it. A watcher hears of every commit on the writing thread,
// so that another thread can read the bytes written so far while more arrive (their address
// never changes).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/core/ByteBuffer.h"

class GrowingBuffer {
public:
    // Told on the writing thread after each commit, and of the name of what fills the buffer.
    class Watcher {
    public:
        virtual ~Watcher() = default;
        // `filled` bytes are written and will not change; may throw to stop the writer.
        virtual void committed(std::size_t filled) = 0;
        // The zip member being read, before its first byte is committed.
        virtual void named(const std::string& /*member*/) {}
    };

    GrowingBuffer();
    explicit GrowingBuffer(Watcher* watcher) : GrowingBuffer() { watcher_ = watcher; }

    // Room for at least `minimum` more bytes at writePosition(); throws ResourceError when the
    // memory the process can get is exhausted.
    char* writePosition(std::size_t minimum);
    std::size_t room() const { return buffer_.size() - filled_; }
    void commit(std::size_t count) {
        filled_ += count;
        if (watcher_ && count > 0) watcher_->committed(filled_);
    }
    // Tells the watcher which zip member fills the buffer.
    void name(const std::string& member) {
        if (watcher_) watcher_->named(member);
    }
    std::size_t size() const { return filled_; }
    const char* data() const { return buffer_.data(); }

    // The buffer, cut to the bytes written.
    ByteBuffer finish() &&;

private:
    ByteBuffer buffer_;
    std::size_t filled_ = 0;
    Watcher* watcher_ = nullptr;  // not owned; null when nobody follows the writing
};
