// KeptSource: the bytes a load read from its source as they arrived (decompressed, not yet
// transcoded), kept so that reading the same source again with other choices starts from them
// instead of from the file or the pipe. It records the file as it was when read, so that a file
// that has changed since is read afresh.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/ByteBuffer.h"

// Which file a path names and what its last write left: device, inode, size and modification time.
struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t size = 0;
    std::int64_t modified = 0;  // nanoseconds since the epoch

    bool operator==(const FileIdentity&) const = default;

    // The file at `path` now; none when it cannot be looked at (gone, no permission).
    static std::optional<FileIdentity> of(const std::string& path);
};

struct KeptSource {
    std::shared_ptr<const ByteBuffer> bytes;  // as read: a file's mapping, or the decompressed or piped bytes
    std::string path;                         // the path read ("-" for standard input)
    std::string member;                       // the zip member asked for ("" for the only one)
    std::string detectionPath;                // the name whose extension tells the format
    std::optional<std::string> compression;   // the compression's name, when there was one
    std::optional<FileIdentity> file;         // the file when it was read; none for standard input

    // Whether a reading of `path` with the zip member `member` may start from these bytes: the
    // same path and member, and a file that has not changed since it was read (a mapping written
    // to in place has), or that is gone, leaving nothing newer to read. Standard input is read once.
    bool standsFor(const std::string& path, const std::string& member) const;
};

using KeptSourcePtr = std::shared_ptr<const KeptSource>;
