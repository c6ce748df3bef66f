#pragma once
// Reading a history file whole, and replacing one whole.
//
// Replacing a file's content so that a crash at any moment leaves either the old content or the
// new, never a mix: the bytes go to a temporary file beside the target, are synced, and the
// temporary file is renamed over the target; the folder is synced so the rename itself lasts.
#include <cstddef>
#include <filesystem>
#include <limits>
#include <string>
#include <string_view>
#include <utility>

#include "core/result.h"

namespace vesk::rollback {

// The whole content of a regular file; an I/O error when it cannot be opened or read, or is
// something else (a FIFO, a device: "Invalid argument (os error 22)"; a folder: EISDIR). A file
// larger than `limit` bytes is refused with EFBIG before it is read.
Result<std::string> read_whole_file(const std::filesystem::path& path,
                                    std::size_t limit = std::numeric_limits<std::size_t>::max());

// A new temporary file `prefix` + "XXXXXX" in the folder, created exclusively: its open descriptor
// (write-only) and its path.
Result<std::pair<int, std::filesystem::path>> create_temporary(const std::filesystem::path& folder,
                                                               std::string_view prefix = ".rollback.vesk.tmp-");

// Syncs the folder so that a rename inside it lasts (best effort).
void sync_folder(const std::filesystem::path& folder);

// The temporary file is named ".rollback.vesk.tmp-XXXXXX" (never a history file name) and is
// removed again on failure. A new file gets the usual 0666 less umask; a replaced file keeps
// its permission bits.
Result<void> write_file_durably(const std::filesystem::path& target, std::string_view bytes);

}  // namespace vesk::rollback
