#pragma once
// A copy of a run proven from the drive it landed on: hashed while it streams, then, once
// synced, read back past the page cache (see core/offload/read_back.h) and compared. A copy
// whose read-back disagrees is deleted and made once more from the source; a second
// disagreement fails the file with both hashes in the text, and no copy stays under its name.
#include <filesystem>

#include "core/offload/hash_format.h"
#include "core/result.h"
#include "core/rollback/copy_check.h"
#include "core/rollback/file_operation.h"
#include "core/rollback/run_folder.h"

namespace vesk::rollback {

// The check of the copy that stands at `target` (outcome "verified", or "unverified" where the
// drive could be read back only through its cache). A failure leaves no copy this call made.
// With checking.verify_source the source is read back too, and a source that reads back with
// other hashes than the copy was made of fails the file.
Result<CopyCheck> verified_copy(const std::filesystem::path& source, const std::filesystem::path& target,
                                const CopyChecking& checking, const ByteProgress& progress,
                                RunFolders& folders);

}  // namespace vesk::rollback
