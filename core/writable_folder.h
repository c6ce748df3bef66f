#pragma once
// Whether files can be made in a folder, asked before any work starts and answered without
// leaving anything behind. Permission bits alone do not tell: a card mounted read-only, a
// network share that maps the user to nobody, an ACL or an immutable folder all refuse a new
// file whatever the mode says. So the folder is asked to make one: an unnamed file (O_TMPFILE),
// which never appears in the folder, or, where the file system cannot make those, a uniquely
// named empty file that is removed at once.
#include <filesystem>

#include "core/result.h"

namespace vesk {

// Succeeds when a file can be created in `folder`; otherwise the I/O error the system gave,
// about `folder` itself (EROFS, EACCES, ENOSPC, ENOENT, ENOTDIR...).
Result<void> check_writable_folder(const std::filesystem::path& folder);

}  // namespace vesk
