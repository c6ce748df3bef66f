#pragma once
// Checking a folder against its ASC MHL history: every file the history lists is read back from
// the drive (see read_back.h) and compared with the newest good hash the history holds of it in
// each format Vesk can compute; files the history does not list (and its ignore patterns do not
// cover) are reported as unrecorded.
//
// Paths come from the manifests and are opened beneath the folder only: a path or a symbolic
// link that would lead out of it is never followed.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/offload/read_back.h"
#include "core/result.h"

namespace vesk::offload {

enum class FileCheck {
    matched,      // every recorded format matched
    changed,      // a size or a hash differs from the record
    missing,      // recorded, but not in the folder (or no longer a regular file)
    unrecorded,   // in the folder, but in no generation
    not_checked,  // recorded only in formats Vesk cannot compute, or could not be read
};

// "matched", "changed", "missing", "unrecorded", "not_checked".
std::string_view file_check_name(FileCheck check);

struct FileCheckResult {
    std::string path;  // relative to the folder, '/' between components
    FileCheck check = FileCheck::matched;
    std::string detail;  // what differs or why it was not checked; empty when it matched
    std::optional<ReadBackKind> read_back;  // how it was read, when it was
};

struct FolderVerification {
    std::size_t generations = 0;
    std::vector<FileCheckResult> files;  // recorded files in path order, then the unrecorded ones
    std::vector<std::string> problems;   // of the history itself (see MhlHistory::problems)

    // No file other than matched ones, and nothing wrong with the history.
    bool all_match() const;
    std::size_t count(FileCheck check) const;
};

struct VerifyOptions {
    ReadBackOptions read_back;
    // Bytes read so far of all the files, and the bytes the history says they hold.
    std::function<void(std::uint64_t done, std::uint64_t total)> on_progress;
};

// Fails (nothing checked) when the folder has no ASC MHL history or the history cannot be read.
Result<FolderVerification> verify_folder(const std::filesystem::path& folder, const VerifyOptions& options = {});

}  // namespace vesk::offload
