#pragma once
// Reading a file back from its drive rather than from memory, to prove that a copy landed there
// intact. Right after a copy is written its bytes are still in the page cache, and a plain read
// would hash what Vesk just wrote, not what the drive holds.
//
// The file is read with O_DIRECT into buffers aligned as the file system asks (statx reports the
// alignment where the kernel knows it), which bypasses the cache: the outcome is `direct`. A file
// system that refuses O_DIRECT (ramfs, many FUSE and network file systems) gets the next best
// thing: its dirty pages are written out (fdatasync), its cached pages dropped
// (POSIX_FADV_DONTNEED), and a mapping of the file asked (mincore) whether any page stayed in
// memory. None did: the plain read that follows comes from the drive, `evicted`. Some did (a
// file another program keeps mapped, a file system that lives in memory): the bytes are hashed
// all the same, but the outcome is `cache`, "read back from cache, not verified from the media",
// and such a copy must not count as verified. A FUSE file system is always `cache`: its bytes
// come from a daemon that may answer from a cache of its own (ntfs-3g and exfat-fuse read their
// drive through the block device's page cache), whatever the kernel's pages say. So are tmpfs
// and ramfs, which hold files in memory only: no drive to prove, nothing left after a restart.
//
//   auto back = VESK_TRY(read_back(copy, {HashFormat::xxh64}));
//   if (!read_from_media(back.kind) || back.digests != streamed) ...
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string_view>

#include "core/offload/digest.h"
#include "core/offload/hash_format.h"
#include "core/result.h"

namespace vesk::offload {

enum class ReadBackKind { direct, evicted, cache };

// "direct", "evicted", "cache": the words journals and reports record.
std::string_view read_back_kind_name(ReadBackKind kind);

// What the kind means, for a person: "read back from cache, not verified from the media".
std::string_view read_back_kind_text(ReadBackKind kind);

// Whether the bytes came from the drive, so their hash proves the copy.
inline bool read_from_media(ReadBackKind kind) { return kind != ReadBackKind::cache; }

struct ReadBack {
    ReadBackKind kind = ReadBackKind::cache;
    Digests digests;          // one per format asked for, in manifest order
    std::uint64_t size = 0;   // bytes read
};

struct ReadBackOptions {
    // false skips O_DIRECT and goes straight to dropping the cached pages.
    bool direct = true;
    // Called after each chunk with the bytes read so far (on the caller's thread).
    std::function<void(std::uint64_t bytes_read)> on_progress;
};

// Reads the regular file at `path` (links followed) back as above and hashes it.
Result<ReadBack> read_back(const std::filesystem::path& path, const HashFormats& formats,
                           const ReadBackOptions& options = {});

// The same for a file the caller opened read-only (beneath a folder it checks, say). The
// descriptor's position is not used and its flags are left as they were; `shown` names the file
// in errors.
Result<ReadBack> read_back_descriptor(int fd, const std::filesystem::path& shown, const HashFormats& formats,
                                      const ReadBackOptions& options = {});

}  // namespace vesk::offload
