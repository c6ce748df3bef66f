#pragma once
// The file operations of a run, written so that no existing file is ever overwritten or
// truncated: a move refuses a taken target atomically (also when the file appeared after the
// conflict check), a copy creates its target exclusively, syncs it before it counts as done,
// and removes what it wrote when it fails. Only a regular file is moved or copied: a source
// that has become a link, a folder or a device since it was analysed is left alone.
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <string>

#include "core/naming/naming_modes.h"

namespace vesk {

// Success, or the text recorded for the file ("File exists (os error 17)").
using FileOperationResult = std::expected<void, std::string>;

// How far the copy of one file has got: bytes written so far and the file's size. Called after
// every chunk of a copy (a copy, or a move to another file system), on the caller's thread.
using ByteProgress = std::function<void(std::uint64_t copied, std::uint64_t size)>;

// A failed move: the errno value where the system gave one (EEXIST for a taken target), else
// 0, and the text recorded for the file.
struct MoveFailure {
    int error = 0;
    std::string text;
};

// Move: move_file below; a target that is the source itself is a no-op success.
// Copy: copies content and permission bits to a new file at target; a target that is the
// source itself is left alone and counts as success.
FileOperationResult execute_file_operation(const std::filesystem::path& source,
                                           const std::filesystem::path& target, Operation operation,
                                           const ByteProgress& progress = {});

// Moves the regular file `from` to the new name `to`, never replacing anything there. Within
// one file system that is one rename. Across file systems the file is copied as
// copy_file_exclusive does, the copy's name and content are synced, its size is checked against
// the source, and only then is the source removed: a process killed at any moment leaves the
// file complete in at least one of the two places. A source that changes while it is copied,
// or that cannot be removed (a read-only card), keeps the move from happening: the copy is
// removed again and the source stays.
std::expected<void, MoveFailure> move_file(const std::filesystem::path& from, const std::filesystem::path& to,
                                           const ByteProgress& progress = {});

// Renames from to to unless to exists: atomic where the file system offers RENAME_NOREPLACE,
// otherwise (NFS) by a hard link and an unlink, which also refuses a taken name. On failure
// returns the errno value (EEXIST when to is taken, EXDEV across file systems), and from is
// untouched. Names are compared without following links: a taken name is replaced only where
// both names hold the very same regular file (a case-only change on a case-insensitive card).
int rename_no_replace(const std::filesystem::path& from, const std::filesystem::path& to);
// The hard-link form of the above, for file systems without RENAME_NOREPLACE.
int rename_by_link(const std::filesystem::path& from, const std::filesystem::path& to);

// Copies source to a newly created target, content by copy_file_range where the kernel offers
// it (it may share extents) and read/write otherwise, then the permission bits, then fsync.
// The copy is written into an unnamed file in the target's folder and linked under the
// target's name only when complete, so a process killed mid-copy leaves no partial file under
// that name; on file systems without unnamed files the target is created exclusively (O_EXCL)
// and written in place. A taken target fails with EEXIST and is never touched. On failure
// removes what it wrote and returns the errno value. The source is opened as it is (a FIFO
// too); execute_file_operation is the form that takes only regular files.
int copy_file_exclusive(const std::filesystem::path& source, const std::filesystem::path& target);

}  // namespace vesk
