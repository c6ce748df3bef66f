#pragma once
// The page cache's view of one open file: dropping its cached pages, and counting the pages of
// it that are still in memory.
#include <cstdint>
#include <filesystem>

#include "core/result.h"

namespace vesk::offload {

// Writes the file's dirty pages out and asks the kernel to drop its cached pages. The kernel
// keeps pages that are mapped, locked or cannot be written back; count_resident_pages says
// which stayed.
Result<void> drop_cached_pages(int fd, const std::filesystem::path& shown);

// How many pages of the first `size` bytes of the file are in memory, asked through a read-only
// mapping of it (mincore). A file system that cannot map the file leaves the question open:
// every page counts as resident, so that nothing is claimed to come from the drive unproven.
std::uint64_t count_resident_pages(int fd, std::uint64_t size);

}  // namespace vesk::offload
