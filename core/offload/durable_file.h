#pragma once
// Files written so that a crash at any moment leaves either no file or the whole of it: the
// bytes go to a temporary file beside the target, are synced, and the temporary file is then
// given the target's name; the folder is synced so that the name lasts.
#include <chrono>
#include <filesystem>
#include <string_view>

#include "core/result.h"

namespace vesk::offload {

// Creates `target` with the bytes; never replaces a file already there (EEXIST then, and the
// existing file is left as it was).
Result<void> write_new_file_durably(const std::filesystem::path& target, std::string_view bytes);

// Creates or replaces `target` with the bytes, all at once.
Result<void> replace_file_durably(const std::filesystem::path& target, std::string_view bytes);

// Removes the temporary files that a process killed while writing left in `folder`, those
// older than `age` (so that one another writer is filling right now is left alone).
void remove_stale_temporaries(const std::filesystem::path& folder,
                              std::chrono::seconds age = std::chrono::seconds(60));

// Syncs a folder so that names created, renamed or removed in it last (best effort).
void sync_folder(const std::filesystem::path& folder);

}  // namespace vesk::offload
