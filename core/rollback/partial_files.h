#pragma once
// The hidden files a copy writes before it has its name: ".vesk-partial-" and six letters or
// digits, in the target's folder, on drives that cannot make unnamed files (exFAT, FAT, NTFS,
// network shares). The writer holds a lock on its file while it writes, so a file of that name
// whose lock can be taken was left by a copy that was killed: it is nobody's, and goes.
#include <filesystem>
#include <string_view>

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

}  // namespace vesk::rollback
