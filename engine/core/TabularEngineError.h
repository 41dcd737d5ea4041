// Load failures. Every error a load can report derives from std::exception, and what() is the
// user-facing description the window shows in its alert and the CLI prints on standard error.
#pragma once

#include <stdexcept>
#include <string>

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
          kind_(kind),
          message_(message) {}

    Kind kind_;
    std::string message_;
};

// A failed system call (reading a file, writing an export): what() is the system's text for the
// error, e.g. "No such file or directory".
class SystemError : public std::runtime_error {
public:
    explicit SystemError(int errorNumber);
    int errorNumber() const { return errorNumber_; }

private:
    int errorNumber_;
};
