#pragma once
// Reading a history file whole, and replacing one whole.
//
// Replacing a file's content so that a crash at any moment leaves either the old content or the
// new, never a mix: the bytes go to a temporary file beside the target, are synced, and the
// temporary file is renamed over the target; the folder is synced so the rename itself lasts.
#include <filesystem>
#include <string>
#include <string_view>

#include "core/result.h"

namespace vesk::rollback {

// The whole content of a regular file; an I/O error when it cannot be opened or read, or is
// something else (a FIFO, a device: "Invalid argument (os error 22)"; a folder: EISDIR).
Result<std::string> read_whole_file(const std::filesystem::path& path);

// The temporary file is named ".rollback.vesk.tmp-XXXXXX" (never a history file name) and is
// removed again on failure. A new file gets the usual 0666 less umask; a replaced file keeps
// its permission bits.
Result<void> write_file_durably(const std::filesystem::path& target, std::string_view bytes);

}  // namespace vesk::rollback
