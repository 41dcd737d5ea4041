// Load failures. Every error a load can report derives from std::exception, and what() is the
// user-facing description the window shows in its alert and the CLI prints on standard error.
#pragma once

#include <cstdint>
#include <new>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>

class TabularEngineError : public std::runtime_error {
public:
    enum class Kind {
        invalidFormat,  // the bytes cannot be read as the detected format; carries a message
        emptyFile,      // no bytes, or no header line
    };

    static TabularEngineError invalidFormat(const std::string& message) {
        return TabularEngineError(Kind::invalidFormat, message);
    }
    static TabularEngineError emptyFile() { return TabularEngineError(Kind::emptyFile, {}); }

    Kind kind() const { return kind_; }
    const std::string& message() const { return message_; }
    // "Unable to parse file: <message>" or "The selected file is empty.".
    std::string errorDescription() const { return what(); }

private:
    TabularEngineError(Kind kind, const std::string& message)
        : std::runtime_error(kind == Kind::emptyFile ? std::string("The selected file is empty.")
                                                     : "Unable to parse file: " + message),
          kind_(kind), message_(message) {}

    Kind kind_;
    std::string message_;
};

// A failed system call (reading a file, writing an export): what() is the system's text for the
// error, e.g. "No such file or directory". The text comes from the error category, which is safe
// to ask from any thread.
class SystemError : public std::system_error {
public:
    explicit SystemError(int errorNumber) : std::system_error(errorNumber, std::generic_category()) {}
    // "PATH: No such file or directory": the system's text after the file it is about.
    SystemError(int errorNumber, const std::string& path)
        : std::system_error(errorNumber, std::generic_category(), path) {}
    int errorNumber() const { return code().value(); }
};

// An operation stopped by a limit of the machine or by a file that is not what it seemed: not a
// regular file, changed while it was read, or too large for the memory there is.
class ResourceError : public std::runtime_error {
public:
    // "Only regular files can be opened; this is a named pipe." and the like.
    static ResourceError notRegularFile(std::string_view kind) {
        return ResourceError("Only regular files can be opened; this is " + std::string(kind) + ".");
    }
    static ResourceError changedWhileReading() { return ResourceError("The file changed while it was being read."); }
    // "Not enough memory to sort the rows." for the task "sort the rows".
    static ResourceError notEnoughMemory(std::string_view task) {
        return ResourceError("Not enough memory to " + std::string(task) + ".");
    }
    // "Not enough memory to load this file (3.2 GB)."
    static ResourceError fileTooLarge(std::uint64_t sizeBytes);
    // "This file has 52428800 columns; at most 1000000 can be loaded."
    static ResourceError tooManyColumns(std::uint64_t columns, std::uint64_t limit) {
        return ResourceError("This file has " + std::to_string(columns) + " columns; at most " + std::to_string(limit) +
                             " can be loaded.");
    }

private:
    explicit ResourceError(const std::string& text) : std::runtime_error(text) {}
};

// Runs `work` and returns its result; running out of memory inside it is reported as
// ResourceError::notEnoughMemory(task) instead of a bare std::bad_alloc.
template <typename Work>
auto reportingMemoryShortage(std::string_view task, Work&& work) -> decltype(work()) {
    try {
        return work();
    } catch (const std::bad_alloc&) {
        throw ResourceError::notEnoughMemory(task);
    }
}
