#include "core/offload/page_cache.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <vector>

namespace vesk::offload {

namespace {

std::uint64_t page_size() { return static_cast<std::uint64_t>(::sysconf(_SC_PAGESIZE)); }

std::uint64_t pages_in(std::uint64_t bytes) { return (bytes + page_size() - 1) / page_size(); }

}  // namespace

Result<void> drop_cached_pages(int fd, const std::filesystem::path& shown) {
    // Dirty pages cannot be dropped; writing them out first also makes sure the drive holds
    // what was written. A file system without sync (EINVAL) has nothing of its own to write.
    if (::fdatasync(fd) != 0 && errno != EINVAL && errno != EROFS) return fail(Error::io(errno, shown));
    if (int e = ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED); e != 0 && e != ESPIPE)
        return fail(Error::io(e, shown));
    return {};
}

std::uint64_t count_resident_pages(int fd, std::uint64_t size) {
    // In windows, so that a file of many gigabytes needs neither a mapping of its whole size in
    // one piece nor one status byte per page of it at once.
    constexpr std::uint64_t window = std::uint64_t{1} << 30;
    std::uint64_t resident = 0;
    std::vector<unsigned char> status;
    for (std::uint64_t offset = 0; offset < size; offset += window) {
        const std::uint64_t length = std::min(window, size - offset);
        void* mapping = ::mmap(nullptr, length, PROT_READ, MAP_SHARED, fd, static_cast<off_t>(offset));
        if (mapping == MAP_FAILED) return resident + pages_in(size - offset);
        status.assign(pages_in(length), 0);
        const bool asked = ::mincore(mapping, length, status.data()) == 0;
        ::munmap(mapping, length);
        if (!asked) return resident + pages_in(size - offset);
        resident += static_cast<std::uint64_t>(std::ranges::count_if(status, [](unsigned char s) { return s & 1; }));
    }
    return resident;
}

}  // namespace vesk::offload
