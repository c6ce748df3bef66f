#pragma once
// The file operations of a run, written so that no existing file is ever overwritten or
// truncated: a move refuses a taken target atomically (also when the file appeared after the
// conflict check), a copy creates its target exclusively, syncs it before it counts as done,
// and removes what it wrote when it fails.
#include <expected>
#include <filesystem>
#include <string>

#include "core/naming/naming_modes.h"

namespace vesk {

// Success, or the text recorded for the file ("File exists (os error 17)").
using FileOperationResult = std::expected<void, std::string>;

// Move: renames source to target within one file system, never replacing a file at target;
// a target that is the source itself is a no-op success.
// Copy: copies content and permission bits to a new file at target; a target that is the
// source itself is left alone and counts as success.
FileOperationResult execute_file_operation(const std::filesystem::path& source,
                                           const std::filesystem::path& target,
                                           Operation operation);

// Renames from to to unless to exists: atomic where the file system offers RENAME_NOREPLACE,
// otherwise (NFS) by a hard link and an unlink, which also refuses a taken name. On failure
// returns the errno value (EEXIST when to is taken), and from is untouched.
int rename_no_replace(const std::filesystem::path& from, const std::filesystem::path& to);
// The hard-link form of the above, for file systems without RENAME_NOREPLACE.
int rename_by_link(const std::filesystem::path& from, const std::filesystem::path& to);

// Copies source to a newly created target, content by copy_file_range where the kernel offers
// it (it may share extents) and read/write otherwise, then the permission bits, then fsync.
// The copy is written into an unnamed file in the target's folder and linked under the
// target's name only when complete, so a process killed mid-copy leaves no partial file under
// that name; on file systems without unnamed files the target is created exclusively (O_EXCL)
// and written in place. A taken target fails with EEXIST and is never touched. On failure
// removes what it wrote and returns the errno value.
int copy_file_exclusive(const std::filesystem::path& source, const std::filesystem::path& target);

}  // namespace vesk
