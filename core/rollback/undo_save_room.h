#pragma once
// Room for an undo's final save on a drive that may be full.
//
// A run reserves the room for its save before its first file (journal_reservation.h); an undo
// does the same where it can. But an undo of a copy or move that filled the drive is exactly
// the undo that cannot reserve anything, and it is also one that only gives room back: the copies
// it deletes, the files it moves off the drive. Such an undo starts without the reservation and
// takes it as soon as the room it freed allows; an undo that frees less than its save needs
// (renames within the drive) is refused before any file is touched, as before.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

#include "core/result.h"
#include "core/rollback/journal_reservation.h"
#include "core/rollback/rollback_record.h"

namespace vesk::rollback {

class UndoSaveRoom {
public:
    // Reserves `bytes` for the journal in `folder` now, or, when the drive is too full and the
    // undo frees at least that much on it (`freed`, of bytes_freed_by_undo), leaves the
    // reservation for later. Otherwise the reservation's error.
    static Result<UndoSaveRoom> take(const std::filesystem::path& folder, std::uint64_t bytes,
                                     const std::function<std::uint64_t()>& freed);

    // After a file was deleted or moved away: takes the pending reservation once the drive has
    // the room (quietly, without failing).
    void room_freed();

    // The reservation for the save, taken now if it is still pending.
    Result<JournalReservation*> reservation();

private:
    UndoSaveRoom(std::filesystem::path folder, std::uint64_t bytes) : folder_(std::move(folder)), bytes_(bytes) {}

    std::filesystem::path folder_;
    std::uint64_t bytes_ = 0;
    std::optional<JournalReservation> held_;
};

// What the undo of a run gives back on the drive of `folder`, the journal's: the blocks of the
// copies it would delete there and of the files it would move from there to another drive.
std::uint64_t bytes_freed_by_undo(const std::filesystem::path& folder, const RollbackRecord& run);

}  // namespace vesk::rollback
