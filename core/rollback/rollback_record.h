#pragma once
// The journal of rename runs kept beside the media in "rollback.vesk": every run, and every
// file of a run with what became of it. A run's index in RollbackHistory::runs names it as a
// rename point (0 is the oldest).
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vesk {

// The order is the in-memory discriminant, 0 to 3.
enum class EntryStatus {
    Planned,     // recorded before the file operation; nothing done to the file yet
    Done,        // the file operation succeeded
    Failed,      // the file operation failed; `error` says why
    RolledBack,  // the operation was undone
};

// "Planned", "Done", "Failed", "RolledBack": the names written to the file.
std::string_view status_name(EntryStatus status);
// The status of a name as written in the file; nullopt for anything else (case-sensitive).
std::optional<EntryStatus> status_from_name(std::string_view name);

// What a file was when a run recorded it, so that undo can tell the file it moved from another
// one that has since taken its name. Written as "original_identity": "device:inode:size:mtime_ns"
// (journals recorded before it was kept have none, and undo then falls back to existence checks).
struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::uint64_t size = 0;
    std::int64_t mtime_ns = 0;  // modification time, nanoseconds since the epoch

    bool operator==(const FileIdentity&) const = default;
};

struct RollbackEntry {
    std::filesystem::path original_path;
    std::filesystem::path new_path;
    EntryStatus status = EntryStatus::Planned;
    // Reason of the last failure, of the operation or of an undo attempt.
    std::optional<std::string> error;
    // The file at original_path when the run was recorded.
    std::optional<FileIdentity> original_identity;

    bool operator==(const RollbackEntry&) const = default;
};

struct RollbackRecord {
    // UTC, "%Y-%m-%dT%H:%M:%SZ".
    std::string created_utc;
    // "move" or "copy"; "rename" for runs recorded without an operation.
    std::string operation;
    // The run's files in plan order.
    std::vector<RollbackEntry> entries;
    // The folder the journal was in when the run was recorded (absolute), written as
    // "journal_folder". A journal found elsewhere travelled with its media (a copied card, a drive
    // mounted at another path), and its entries inside this folder are then taken as inside the
    // one it is found in. Runs recorded before it was kept have none.
    std::optional<std::filesystem::path> journal_folder;

    // The number of entries with that status.
    std::size_t count_status(EntryStatus status) const;

    bool operator==(const RollbackRecord&) const = default;
};

struct RollbackHistory {
    // Oldest first; only ever appended to.
    std::vector<RollbackRecord> runs;

    bool operator==(const RollbackHistory&) const = default;
};

}  // namespace vesk
