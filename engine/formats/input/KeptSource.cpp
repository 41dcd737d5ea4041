// KeptSource: whether kept bytes may stand in for reading their file again.
#include "engine/formats/input/KeptSource.h"

#include <sys/stat.h>

std::optional<FileIdentity> FileIdentity::of(const std::string& path) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) return std::nullopt;
    FileIdentity identity;
    identity.device = static_cast<std::uint64_t>(status.st_dev);
    identity.inode = static_cast<std::uint64_t>(status.st_ino);
    identity.size = static_cast<std::int64_t>(status.st_size);
    // Nanoseconds are kept so that two writes within one second still differ: 5 s and 7 ns become
    // 5000000007.
    identity.modified = static_cast<std::int64_t>(status.st_mtim.tv_sec) * 1'000'000'000 + status.st_mtim.tv_nsec;
    return identity;
}

bool KeptSource::standsFor(const std::string& wanted, const std::string& wantedMember) const {
    if (!bytes || wanted != path || wantedMember != member) return false;
    if (bytes->fileChanged()) return false;
    // Must come before the test of `file`, which is none for standard input and would refuse it.
    if (path == "-") return true;
    if (!file) return false;
    const std::optional<FileIdentity> now = FileIdentity::of(path);
    // Any failed lookup, a denied permission included, leaves the kept bytes usable.
    return !now || *now == *file;
}
