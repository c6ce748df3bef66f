#pragma once
// Room for the journal's final save, taken before a run or an undo touches its first file.
//
// The statuses of a run reach the journal in one save after its last file; on a drive that
// filled up meanwhile (the copies of the run itself fill it) that save would fail and leave the
// journal saying nothing of what was done. So the temporary file of that save is created at the
// start and given, with fallocate, the blocks of the largest journal the run can produce; the
// final save then writes into blocks it already owns, truncates the file to its content, syncs it
// and renames it over "rollback.vesk" (whose directory entry the rename reuses). A drive too full
// for the reservation refuses the run before any file is touched.
#include <cstdint>
#include <filesystem>
#include <string_view>
#include <vector>

#include "core/result.h"
#include "core/unique_fd.h"
#include "core/rollback/rollback_record.h"

namespace vesk::rollback {

// The most a journal may hold: larger files are refused when read (reading one takes several
// times its size in memory), and a run or undo that could make the journal larger is refused.
inline constexpr std::uint64_t max_journal_bytes = std::uint64_t{64} << 20;

// An upper bound of the size of a history of these runs as written, when every entry of the runs
// from `changing_from` on may still change its status and gain a failure text (which names the
// entry's paths at most once each, in at most 256 further bytes).
std::uint64_t journal_size_bound(const std::vector<RollbackRecord>& runs, std::size_t changing_from);

class JournalReservation {
public:
    // Reserves `bytes` for the next save of the journal in `folder`. Temporary files of earlier
    // saves that a killed process left (older than a minute) are removed first; call this only
    // while holding the journal's lock.
    static Result<JournalReservation> reserve(const std::filesystem::path& folder, std::uint64_t bytes);

    // Writes the bytes into the reserved file, synced, and renames it over `target` (a file in
    // the reservation's folder). The reservation is used up afterwards, also on failure.
    Result<void> commit(const std::filesystem::path& target, std::string_view bytes);

    JournalReservation(JournalReservation&& other) noexcept;
    JournalReservation& operator=(JournalReservation&&) = delete;
    JournalReservation(const JournalReservation&) = delete;
    JournalReservation& operator=(const JournalReservation&) = delete;
    ~JournalReservation();  // an unused reservation is given back

private:
    JournalReservation(std::filesystem::path folder, int fd, std::filesystem::path temporary)
        : folder_(std::move(folder)), fd_(fd), temporary_(std::move(temporary)) {}
    void release();

    std::filesystem::path folder_;
    int fd_ = -1;
    std::filesystem::path temporary_;
    UniqueFd folder_fd_;
};

}  // namespace vesk::rollback
