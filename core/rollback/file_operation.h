#pragma once
// The file operations of a run, written so that no existing file is ever overwritten or
// truncated: a move refuses a taken target atomically (also when the file appeared after the
// conflict check), a copy creates its target exclusively, syncs it before it counts as done,
// and removes what it wrote when it fails. Only a regular file is moved or copied: a source
// that has become a link, a folder or a device since it was analysed is left alone.
//
// Everything is done relative to the folders of the run (run_folder.h), opened once: a folder
// unmounted or renamed mid-run cannot redirect a file. Failures are I/O errors; the text a run
// records for a file is the error's payload() ("File exists (os error 17)"), and os_error()
// tells the cause (EEXIST for a taken target, EXDEV across file systems).
#include <cstdint>
#include <filesystem>
#include <functional>

#include "core/naming/naming_modes.h"
#include "core/result.h"
#include "core/rollback/run_folder.h"

namespace vesk {

// How far the copy of one file has got: bytes written so far and the file's size. Called after
// every chunk of a copy (a copy, or a move to another file system), on the caller's thread.
using ByteProgress = std::function<void(std::uint64_t copied, std::uint64_t size)>;

// Move: move_file below; a target that is the source itself is a no-op success.
// Copy: copies content and permission bits to a new file at target; a target that is the
// source itself is left alone and counts as success. The folders are those of the run; the
// form without them opens the two folders for this one file.
Result<void> execute_file_operation(const std::filesystem::path& source, const std::filesystem::path& target,
                                    Operation operation, const ByteProgress& progress, RunFolders& folders);
Result<void> execute_file_operation(const std::filesystem::path& source, const std::filesystem::path& target,
                                    Operation operation, const ByteProgress& progress = {});

// Moves the regular file `from` to the new name `to`, never replacing anything there. Within
// one file system that is one rename. Across file systems the file is copied as
// copy_file_exclusive does, the copy's name and content are synced, its size is checked against
// the source, and only then is the source removed: a process killed at any moment leaves the
// file complete in at least one of the two places. A source that changes while it is copied,
// or that cannot be removed (a read-only card), keeps the move from happening: the copy is
// removed again and the source stays.
Result<void> move_file(const std::filesystem::path& from, const std::filesystem::path& to,
                       const ByteProgress& progress = {});
Result<void> move_file(const std::filesystem::path& from, const std::filesystem::path& to,
                       const ByteProgress& progress, RunFolders& folders);

// Renames from to to unless to exists, in the way the target folder's drive offers (see
// NoReplaceWay): RENAME_NOREPLACE; else a hard link and an unlink; else, where neither exists
// (exFAT, FAT), an empty placeholder created exclusively under the new name and the file renamed
// over it (call that only under the journal's lock, which keeps other runs from the name
// meanwhile). On failure `from` is untouched. Names are compared without following links: a
// taken name is replaced only where both names hold the very same regular file (a case-only
// change on a case-insensitive card).
Result<void> rename_no_replace(const std::filesystem::path& from, const std::filesystem::path& to);
Result<void> rename_no_replace(const std::filesystem::path& from, const std::filesystem::path& to,
                               RunFolders& folders);

// Copies source to a newly created target, content by copy_file_range where the kernel offers
// it (it may share extents) and read/write otherwise, then the permission bits, then fsync.
// The copy is written into an unnamed file in the target's folder and linked under the
// target's name only when complete, so a process killed mid-copy leaves no partial file under
// that name; on drives without unnamed files it is written once under a hidden name
// (".vesk-partial-…", see partial_files.h) and renamed to the target's name, refusing a taken
// one, when complete. A taken target fails with EEXIST and is never touched. On failure
// removes what it wrote. The source is opened as it is (a FIFO too); execute_file_operation is
// the form that takes only regular files.
Result<void> copy_file_exclusive(const std::filesystem::path& source, const std::filesystem::path& target);

}  // namespace vesk
