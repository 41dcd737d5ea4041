// Temporary file, write loop, fsync, rename, folder fsync: POSIX calls with errno as the error.
#include "analysis/AtomicFileWriter.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

#include "engine/core/TabularEngineError.h"

namespace {

std::string folderOf(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string fileNameOf(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A name no other writer in this or another process picks: pid, a counter and the clock.
std::string temporarySibling(const std::string& destination) {
    static std::atomic<unsigned long> counter{0};
    char suffix[80];
    std::snprintf(suffix, sizeof suffix, ".tmp-%ld-%lu-%llx", static_cast<long>(getpid()), ++counter,
                  static_cast<unsigned long long>(std::chrono::steady_clock::now().time_since_epoch().count()));
    const std::string folder = folderOf(destination);
    // Part of the name only: the suffix must not push a long file name past the length limit.
    return (folder == "/" ? "" : folder) + "/." + fileNameOf(destination).substr(0, 100) + suffix;
}

}  // namespace

AtomicFileWriter::AtomicFileWriter(std::string destination) : destination_(std::move(destination)) {
    for (int attempt = 0; attempt < 16; ++attempt) {
        temporaryPath_ = temporarySibling(destination_);
        // 0666 lets the umask decide the permissions, as for any newly created file.
        descriptor_ = ::open(temporaryPath_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (descriptor_ >= 0) return;
        if (errno != EEXIST) break;
    }
    throw SystemError(errno);
}

AtomicFileWriter::~AtomicFileWriter() { discard(); }

void AtomicFileWriter::write(std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(descriptor_, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            const int error = errno;
            discard();
            throw SystemError(error);
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
}

void AtomicFileWriter::commit() {
    int error = 0;
    if (::fsync(descriptor_) != 0) error = errno;
    if (::close(descriptor_) != 0 && error == 0) error = errno;
    descriptor_ = -1;
    if (error == 0 && ::rename(temporaryPath_.c_str(), destination_.c_str()) != 0) error = errno;
    if (error != 0) {
        ::unlink(temporaryPath_.c_str());
        throw SystemError(error);
    }
    temporaryPath_.clear();
    // Make the rename itself durable; the file is already complete, so a failure here is not reported.
    const int folder = ::open(folderOf(destination_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
}

void AtomicFileWriter::discard() {
    if (descriptor_ >= 0) ::close(descriptor_);
    descriptor_ = -1;
    if (!temporaryPath_.empty()) ::unlink(temporaryPath_.c_str());
    temporaryPath_.clear();
}

void writeFileAtomically(const std::string& destination, std::string_view bytes) {
    AtomicFileWriter file(destination);
    file.write(bytes);
    file.commit();
}
