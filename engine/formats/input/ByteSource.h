// ByteSource: the bytes of an open descriptor (a regular file or standard input), read in order,
// with the first few already looked at handed out again first. Counts what it has read, so that
// a decompressor can name the offset of damage and a progress display can follow.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

class ByteSource {
public:
    // Reads `descriptor`; closes it at the end when `owned`.
    ByteSource(int descriptor, bool owned);
    ~ByteSource();
    ByteSource(const ByteSource&) = delete;
    ByteSource& operator=(const ByteSource&) = delete;

    // Opens the file at `path` for reading; SystemError with the system's text when it cannot.
    static int openForReading(const std::string& path);

    // The first bytes (at most `count`), read once and handed out again by read().
    std::string_view peek(std::size_t count);
    // Up to `capacity` bytes into `target`; 0 only at the end. Throws SystemError.
    std::size_t read(char* target, std::size_t capacity);
    // Bytes handed out by read() so far.
    std::uint64_t consumed() const { return consumed_; }
    int descriptor() const { return descriptor_; }

private:
    std::size_t readDescriptor(char* target, std::size_t capacity);

    int descriptor_;
    bool owned_;
    std::string peeked_;  // read ahead by peek(), not yet handed out
    std::size_t peekedOffset_ = 0;
    std::uint64_t consumed_ = 0;
    bool ended_ = false;
};
