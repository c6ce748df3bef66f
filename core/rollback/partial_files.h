#pragma once
// The hidden files a copy writes before it has its name: ".vesk-partial-" and six letters or
// digits, in the target's folder, on drives that cannot make unnamed files (exFAT, FAT, NTFS,
// network shares). The writer holds a lock on its file while it writes, so a file of that name
// whose lock can be taken was left by a copy that was killed: it is nobody's, and goes.
#include <filesystem>
#include <string_view>
#include <vector>

#include "core/rollback/rollback_record.h"

namespace vesk::rollback {

inline constexpr std::string_view partial_prefix = ".vesk-partial-";

// Whether a file name has exactly the form a copy gives its partial file.
bool is_partial_file_name(std::string_view name);

// Marks a partial file as being written, for as long as `fd` stays open (best effort: where the
// drive offers no locks, the file is simply not marked).
void mark_partial_in_use(int fd);

// Removes the partial files in `folder` that no living copy is writing. Call with the journal's
// lock held. Failures are ignored: a file left is removed by a later run.
void remove_abandoned_partials(const std::filesystem::path& folder);

// What a rename on a drive without RENAME_NOREPLACE and hard links (exFAT, FAT) writes under the
// new name to hold it, for the moment until the file is renamed over it. A run killed in that
// moment leaves it under the media's name, which no media file could be mistaken for.
inline constexpr std::string_view placeholder_content = "vesk: this name is held for a rename in progress\n";

// Removes what a killed run's renames left under the new names of entries still Planned, where
// the file itself is still under its original name: a placeholder (holding exactly
// placeholder_content, or still empty), or a second hard link of the original. Call with the
// journal's lock held.
void settle_interrupted_renames(const std::vector<RollbackRecord>& runs);

}  // namespace vesk::rollback
