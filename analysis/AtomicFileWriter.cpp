// Temporary file, write loop, fsync, rename, folder fsync: POSIX calls with errno as the error.
// Live temporary paths are kept in a fixed table of atomic slots, which a signal handler can walk
// without locking or allocating.
#include "analysis/AtomicFileWriter.h"

#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

#include "engine/core/TabularEngineError.h"

namespace {

constexpr std::size_t kNameKept = 100;    // characters of the destination's name in a temporary's
constexpr const char* kMarker = ".tmp-";  // between that name and the writer's unique suffix
constexpr std::time_t kStaleAfterSeconds = 60 * 60;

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
    // The clock's low 32 bits: with the pid and the counter they tell writers apart, and a short
    // suffix leaves room for the name in a long path.
    std::snprintf(
        suffix, sizeof suffix, "%s%ld-%lu-%llx", kMarker, static_cast<long>(getpid()), ++counter,
        static_cast<unsigned long long>(std::chrono::steady_clock::now().time_since_epoch().count()) & 0xffffffffULL);
    const std::string folder = folderOf(destination);
    const std::string prefix = (folder == "/" ? "" : folder) + "/.";
    // Part of the name only: the suffix must not push a long file name past the length limit, nor
    // a long path past PATH_MAX where the destination's own path fits.
    const std::size_t suffixLength = std::strlen(suffix);
    std::size_t kept = kNameKept;
    if (prefix.size() + kept + suffixLength >= PATH_MAX) {
        kept = PATH_MAX - 1 > prefix.size() + suffixLength ? PATH_MAX - 1 - prefix.size() - suffixLength : 0;
    }
    return prefix + fileNameOf(destination).substr(0, kept) + suffix;
}

// True when `suffix` is what temporarySibling puts after the marker: digits-digits-hex.
bool isTemporarySuffix(std::string_view suffix) {
    int part = 0;
    std::size_t digits = 0;
    for (char c : suffix) {
        if (c == '-') {
            if (digits == 0 || ++part > 2) return false;
            digits = 0;
        } else if ((c >= '0' && c <= '9') || (part == 2 && c >= 'a' && c <= 'f')) {
            ++digits;
        } else {
            return false;
        }
    }
    return part == 2 && digits > 0;
}

// The file a write to `path` replaces: `path` itself, or where its chain of symbolic links ends
// (which need not exist yet).
std::string followSymbolicLinks(std::string path) {
    for (int hop = 0; hop < 40; ++hop) {
        struct stat info {};
        if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return path;
        char target[PATH_MAX];
        const ssize_t length = ::readlink(path.c_str(), target, sizeof target);
        if (length < 0) throw SystemError(errno);
        if (static_cast<std::size_t>(length) >= sizeof target) throw SystemError(ENAMETOOLONG);
        const std::string link(target, static_cast<std::size_t>(length));
        path = link.front() == '/' ? link : folderOf(path) + "/" + link;
    }
    throw SystemError(ELOOP);
}

// Temporary paths of the writers still open, for removeUnfinishedTemporaryFiles.
std::array<std::atomic<char*>, 64> liveTemporaries{};

int registerTemporary(const std::string& path) {
    char* copy = new char[path.size() + 1];
    std::memcpy(copy, path.c_str(), path.size() + 1);
    for (std::size_t slot = 0; slot < liveTemporaries.size(); ++slot) {
        char* expected = nullptr;
        if (liveTemporaries[slot].compare_exchange_strong(expected, copy)) return static_cast<int>(slot);
    }
    delete[] copy;  // more writers open than slots: this one is not removed on a signal
    return -1;
}

void unregisterTemporary(int slot) {
    if (slot < 0) return;
    delete[] liveTemporaries[static_cast<std::size_t>(slot)].exchange(nullptr);
}

}  // namespace

AtomicFileWriter::AtomicFileWriter(std::string destination)
    : destination_(followSymbolicLinks(std::move(destination))) {
    struct stat existing {};
    const bool replacing = ::stat(destination_.c_str(), &existing) == 0 && S_ISREG(existing.st_mode);
    for (int attempt = 0; attempt < 16; ++attempt) {
        temporaryPath_ = temporarySibling(destination_);
        // Registered before it exists, so that a signal arriving just after the file is created
        // still finds it; the name is unique to this process, so nothing else is ever removed.
        registrySlot_ = registerTemporary(temporaryPath_);
        // A new file gets 0666 less the umask, as any newly created file; a replacement starts
        // private and then takes the permissions of the file it replaces.
        descriptor_ = ::open(temporaryPath_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, replacing ? 0600 : 0666);
        if (descriptor_ >= 0) break;
        const int error = errno;
        unregisterTemporary(std::exchange(registrySlot_, -1));
        if (error == ENOENT) {
            // A folder that exists but takes no new files (/proc, /sys): not a missing file.
            struct stat folder {};
            const std::string folderPath = folderOf(destination_);
            if (::stat(folderPath.c_str(), &folder) == 0 && S_ISDIR(folder.st_mode)) {
                throw SystemError(EACCES, folderPath);
            }
        }
        if (error != EEXIST) throw SystemError(error);
    }
    if (descriptor_ < 0) throw SystemError(EEXIST);
    if (replacing) {
        // The owner can only be given away by a privileged process; the group by a member of it.
        if ((existing.st_uid != ::geteuid() || existing.st_gid != ::getegid()) &&
            ::fchown(descriptor_, existing.st_uid, existing.st_gid) != 0) {
            [[maybe_unused]] const int ignored = ::fchown(descriptor_, static_cast<uid_t>(-1), existing.st_gid);
        }
        if (::fchmod(descriptor_, existing.st_mode & 0777) != 0) {
            const int error = errno;
            discard();
            throw SystemError(error);
        }
    }
}

AtomicFileWriter::~AtomicFileWriter() { discard(); }

void AtomicFileWriter::removeStaleTemporaries() const {
    removeStaleTemporaryFiles(folderOf(destination_), fileNameOf(destination_));
}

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
        discard();
        throw SystemError(error);
    }
    unregisterTemporary(std::exchange(registrySlot_, -1));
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
    unregisterTemporary(std::exchange(registrySlot_, -1));
    temporaryPath_.clear();
}

void writeFileAtomically(const std::string& destination, std::string_view bytes) {
    AtomicFileWriter file(destination);
    file.write(bytes);
    file.commit();
}

void removeUnfinishedTemporaryFiles() {
    for (std::atomic<char*>& slot : liveTemporaries) {
        if (const char* path = slot.load()) ::unlink(path);
    }
}

void removeStaleTemporaryFiles(const std::string& folder, const std::string& namePrefix) {
    DIR* entries = ::opendir(folder.c_str());
    if (!entries) return;
    const std::string start = "." + namePrefix.substr(0, kNameKept);
    const std::time_t staleBefore = std::time(nullptr) - kStaleAfterSeconds;
    while (const dirent* entry = ::readdir(entries)) {
        const std::string_view name = entry->d_name;
        const std::size_t marker = name.rfind(kMarker);
        if (name.substr(0, start.size()) != start || marker == std::string_view::npos || marker < start.size() ||
            !isTemporarySuffix(name.substr(marker + std::strlen(kMarker)))) {
            continue;
        }
        struct stat info {};
        if (::fstatat(::dirfd(entries), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0) continue;
        if (S_ISREG(info.st_mode) && info.st_uid == ::geteuid() && info.st_mtime < staleBefore) {
            ::unlinkat(::dirfd(entries), entry->d_name, 0);
        }
    }
    ::closedir(entries);
}
