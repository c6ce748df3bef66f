#include "core/offload/read_back.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <optional>

#include "core/offload/chunk_reader.h"
#include "core/offload/multi_hasher.h"
#include "core/offload/page_cache.h"
#include "core/regular_file.h"

namespace vesk::offload {

namespace {

// Large enough that each read is one long transfer for the drive, small enough that two of them
// (one being read, one being hashed) stay far below the memory a run may use.
constexpr std::size_t chunk_bytes = std::size_t{8} << 20;

// What O_DIRECT asks of buffers and offsets when statx does not say: one page covers the
// logical blocks of nearly every drive.
constexpr std::size_t fallback_dio_alignment = 4096;

// The alignment of buffers and file offsets for O_DIRECT on this file; nullopt when the kernel
// says the file cannot be read that way.
std::optional<std::size_t> dio_alignment(int fd) {
    struct statx sx {};
    if (::statx(fd, "", AT_EMPTY_PATH, STATX_DIOALIGN, &sx) != 0 || !(sx.stx_mask & STATX_DIOALIGN))
        return fallback_dio_alignment;
    if (sx.stx_dio_offset_align == 0 || sx.stx_dio_mem_align == 0) return std::nullopt;
    return std::max<std::size_t>({sx.stx_dio_offset_align, sx.stx_dio_mem_align, alignof(std::max_align_t)});
}

// Magic numbers of statfs (linux/magic.h).
constexpr long fuse_super_magic = 0x65735546;
constexpr long tmpfs_magic = 0x01021994;
constexpr long ramfs_magic = 0x858458f6;

// Whether no read of the file can prove what a drive holds. A FUSE file system's bytes come
// from a daemon, which may answer from a cache of its own (ntfs-3g and exfat-fuse read their
// device through the block device's page cache), so neither O_DIRECT nor dropping the kernel's
// pages reaches the drive for sure. tmpfs and ramfs live in memory: there is no drive, and
// what they hold is gone at the next restart.
bool never_from_a_drive(int fd) {
    struct statfs fs {};
    if (::fstatfs(fd, &fs) != 0) return false;
    const long type = static_cast<long>(fs.f_type);
    return type == fuse_super_magic || type == tmpfs_magic || type == ramfs_magic;
}

// Restores a descriptor's status flags on every way out.
struct FlagsRestorer {
    int fd;
    int flags;
    ~FlagsRestorer() { ::fcntl(fd, F_SETFL, flags); }
};

struct Hashed {
    ChunkReadEnd end;
    Digests digests;
};

Hashed hash_chunks(int fd, std::size_t alignment, const HashFormats& formats, const ReadBackOptions& options) {
    MultiHasher hasher(formats);
    std::uint64_t done = 0;
    const std::size_t chunk_size = std::max(alignment, chunk_bytes / alignment * alignment);
    const ChunkReadEnd end = read_chunks(fd, chunk_size, alignment, [&](std::span<const std::byte> chunk) {
        hasher.update(chunk);
        done += chunk.size();
        if (options.on_progress) options.on_progress(done);
    });
    return {end, hasher.finish()};
}

// The O_DIRECT read; nullopt when the file system refuses it before a byte was read.
std::optional<Result<ReadBack>> read_direct(int fd, const std::filesystem::path& shown, const HashFormats& formats,
                                            const ReadBackOptions& options) {
    const auto alignment = dio_alignment(fd);
    if (!alignment) return std::nullopt;
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0) return fail(Error::io(errno, shown));
    if (::fcntl(fd, F_SETFL, flags | O_DIRECT) != 0) {
        if (errno == EINVAL || errno == EOPNOTSUPP) return std::nullopt;
        return fail(Error::io(errno, shown));
    }
    FlagsRestorer restore{fd, flags};
    Hashed hashed = hash_chunks(fd, *alignment, formats, options);
    // Some file systems accept the flag and refuse the reads; nothing was hashed yet then.
    if (hashed.end.error == EINVAL && hashed.end.bytes == 0) return std::nullopt;
    if (hashed.end.error != 0) return fail(Error::io(hashed.end.error, shown));
    return ReadBack{ReadBackKind::direct, std::move(hashed.digests), hashed.end.bytes};
}

Result<ReadBack> read_after_eviction(int fd, const std::filesystem::path& shown, const HashFormats& formats,
                                     const ReadBackOptions& options) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) return fail(Error::io(errno, shown));
    const auto size = static_cast<std::uint64_t>(st.st_size);
    VESK_TRY_VOID(drop_cached_pages(fd, shown));
    std::uint64_t resident = count_resident_pages(fd, size);
    if (resident > 0) {
        // Pages under writeback a moment ago may be droppable now.
        VESK_TRY_VOID(drop_cached_pages(fd, shown));
        resident = count_resident_pages(fd, size);
    }
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    Hashed hashed = hash_chunks(fd, 1, formats, options);
    if (hashed.end.error != 0) return fail(Error::io(hashed.end.error, shown));
    // Leave the cache as it was found: the pages just read are of no use to anyone.
    if (resident == 0) ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    return ReadBack{resident == 0 ? ReadBackKind::evicted : ReadBackKind::cache, std::move(hashed.digests),
                    hashed.end.bytes};
}

}  // namespace

std::string_view read_back_kind_name(ReadBackKind kind) {
    switch (kind) {
        case ReadBackKind::direct: return "direct";
        case ReadBackKind::evicted: return "evicted";
        case ReadBackKind::cache: return "cache";
    }
    return "";
}

std::string_view read_back_kind_text(ReadBackKind kind) {
    switch (kind) {
        case ReadBackKind::direct: return "read back from the media, bypassing the cache";
        case ReadBackKind::evicted: return "read back from the media after its cached pages were dropped";
        case ReadBackKind::cache: return "read back from cache, not verified from the media";
    }
    return "";
}

Result<ReadBack> read_back_descriptor(int fd, const std::filesystem::path& shown, const HashFormats& formats,
                                      const ReadBackOptions& options) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) return fail(Error::io(errno, shown));
    if (!S_ISREG(st.st_mode)) return fail(not_regular_file(shown, st.st_mode));
    if (never_from_a_drive(fd)) {
        auto back = VESK_TRY(read_after_eviction(fd, shown, formats, options));
        back.kind = ReadBackKind::cache;
        return back;
    }
    if (options.direct) {
        if (auto direct = read_direct(fd, shown, formats, options)) return std::move(*direct);
    }
    return read_after_eviction(fd, shown, formats, options);
}

Result<ReadBack> read_back(const std::filesystem::path& path, const HashFormats& formats,
                           const ReadBackOptions& options) {
    RegularFile file = VESK_TRY(RegularFile::open(path));
    return read_back_descriptor(file.fd(), path, formats, options);
}

}  // namespace vesk::offload
