/*
 * Estimates what undoing a run would free on the journal's drive, and holds the reservation for
 * the final save. take() tries to reserve first and asks for the estimate only after a full-drive
 * error. If it then succeeds without a reservation, held_ stays empty until room_freed() or
 * reservation() fills it.
 */
#include "core/rollback/undo_save_room.h"

#include <sys/stat.h>
#include <sys/statvfs.h>

#include <cerrno>

#include "core/rollback/entry_paths.h"

namespace vesk::rollback {

namespace fs = std::filesystem;

namespace {

bool is_full_drive(const Error& e) { return e.os_error() == ENOSPC || e.os_error() == EDQUOT; }

// Uses lstat, so a symbolic link is seen as itself and fails the regular-file tests below.
std::optional<struct stat> stat_of(const fs::path& p) {
    struct stat st {};
    if (::lstat(p.c_str(), &st) != 0) return std::nullopt;
    return st;
}

bool has_room(const fs::path& folder, std::uint64_t bytes) {
    struct statvfs vfs {};
    if (::statvfs(folder.c_str(), &vfs) != 0) return true;  // let the reservation say
    // f_bavail counts units of f_frsize: 1000 free units of 4096 give 4096000 bytes.
    return std::uint64_t{vfs.f_bavail} * vfs.f_frsize >= bytes;
}

}  // namespace

std::uint64_t bytes_freed_by_undo(const fs::path& folder, const RollbackRecord& run) {
    const auto drive = stat_of(folder);
    if (!drive) return 0;
    std::uint64_t freed = 0;
    {
        const bool copy_run = run.operation == "copy";
        for (const RollbackEntry& entry : run.entries) {
            if (entry.status != EntryStatus::Done && entry.status != EntryStatus::Planned) continue;
            auto paths = resolve_entry_paths(entry, folder, run.journal_folder);
            if (!paths || paths->target == paths->original) continue;
            const auto target = stat_of(paths->target);
            if (!target || !S_ISREG(target->st_mode) || target->st_dev != drive->st_dev) continue;
            // A moved file's original name is normally free, so its parent folder tells which
            // drive it would return to.
            const auto original = copy_run ? stat_of(paths->original) : stat_of(paths->original.parent_path());
            if (!original) continue;
            // A copy goes only while its original is there; a file moves back only to another drive.
            const bool leaves = copy_run ? S_ISREG(original->st_mode) : original->st_dev != drive->st_dev;
            // st_blocks is in 512-byte units whatever the file system's block size, so 8 blocks
            // add 4096; a sparse file counts only what it occupies.
            if (leaves) freed += std::uint64_t(target->st_blocks) * 512;
        }
    }
    return freed;
}

Result<UndoSaveRoom> UndoSaveRoom::take(const fs::path& folder, std::uint64_t bytes,
                                        const std::function<std::uint64_t()>& freed) {
    UndoSaveRoom room(folder, bytes);
    auto reserved = JournalReservation::reserve(folder, bytes);
    if (reserved) {
        room.held_.emplace(std::move(*reserved));
        return room;
    }
    if (!is_full_drive(reserved.error()) || freed() < bytes)
        return fail(std::move(reserved).error());
    return room;
}

void UndoSaveRoom::room_freed() {
    if (held_ || !has_room(folder_, bytes_)) return;
    if (auto reserved = JournalReservation::reserve(folder_, bytes_)) held_.emplace(std::move(*reserved));
}

Result<JournalReservation*> UndoSaveRoom::reservation() {
    if (!held_) held_.emplace(VESK_TRY(JournalReservation::reserve(folder_, bytes_)));
    // The pointer refers into held_, so it must not outlive this object.
    return &*held_;
}

}  // namespace vesk::rollback
