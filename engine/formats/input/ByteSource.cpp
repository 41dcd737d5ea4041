// ByteSource: read(2) in a loop that tolerates interruptions, behind a small look-ahead buffer.
#include "engine/formats/input/ByteSource.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

#include "engine/core/TabularEngineError.h"

// Hands out a descriptor's bytes in order, first from a read-ahead string and then straight from
// read(2). peek() fills the string without counting; read() drains it and adds to consumed_. Both
// fetch through readDescriptor(), which remembers the end in ended_. A view from peek() points
// into the string, so it must be used before the next peek() or read().
ByteSource::ByteSource(int descriptor, bool owned) : descriptor_(descriptor), owned_(owned) {}

ByteSource::~ByteSource() {
    if (owned_ && descriptor_ >= 0) ::close(descriptor_);
}

int ByteSource::openForReading(const std::string& path) {
    // O_CLOEXEC keeps the descriptor out of programs started later; O_NOCTTY keeps a terminal from
    // becoming the controlling one.
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (descriptor < 0) throw SystemError(errno);
    return descriptor;
}

std::size_t ByteSource::readDescriptor(char* target, std::size_t capacity) {
    if (ended_) return 0;
    std::size_t filled = 0;
    while (filled < capacity) {
        const ssize_t got = ::read(descriptor_, target + filled, capacity - filled);
        if (got < 0) {
            if (errno == EINTR) continue;
            throw SystemError(errno);
        }
        if (got == 0) {
            ended_ = true;
            break;
        }
        filled += static_cast<std::size_t>(got);
        // A pipe delivers what it has: hand that out instead of waiting for the whole request.
        if (filled >= 4096) break;
    }
    return filled;
}

std::string_view ByteSource::peek(std::size_t count) {
    if (peeked_.size() - peekedOffset_ < count && peekedOffset_ == 0) {
        const std::size_t have = peeked_.size();
        peeked_.resize(count);
        std::size_t filled = have;
        // One readDescriptor() may stop at 4096 bytes, so only the end leaves fewer than `count`.
        while (filled < count) {
            const std::size_t got = readDescriptor(peeked_.data() + filled, count - filled);
            if (got == 0) break;
            filled += got;
        }
        peeked_.resize(filled);
    }
    return std::string_view(peeked_).substr(peekedOffset_, count);
}

std::size_t ByteSource::read(char* target, std::size_t capacity) {
    std::size_t got = 0;
    if (peekedOffset_ < peeked_.size()) {
        // Can be less than asked: after peek(6), a read of 4 gives 4 and the next gives the
        // remaining 2.
        got = std::min(capacity, peeked_.size() - peekedOffset_);
        std::memcpy(target, peeked_.data() + peekedOffset_, got);
        peekedOffset_ += got;
        if (peekedOffset_ == peeked_.size()) {
            // Frees the memory; offset 0 is the only state in which peek() reads ahead.
            std::string().swap(peeked_);
            peekedOffset_ = 0;
        }
    } else {
        got = readDescriptor(target, capacity);
    }
    consumed_ += got;
    return got;
}
