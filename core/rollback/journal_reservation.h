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
#include <functional>
#include <string_view>
#include <vector>

#include "core/result.h"
#include "core/unique_fd.h"
#include "core/rollback/rollback_record.h"

namespace vesk::rollback {

// The most a journal may grow to by a new run: a run whose journal would be larger when every
// file succeeds is refused before it starts.
inline constexpr std::uint64_t max_journal_bytes = std::uint64_t{64} << 20;

// The most a journal may hold to be read. Above max_journal_bytes, so that failure texts a run
// or an undo adds to a journal near the limit can never make it unreadable (a journal's outcomes
// at most about triple its size); larger files are refused unread.
inline constexpr std::uint64_t max_readable_journal_bytes = std::uint64_t{192} << 20;

// The size of a history of these runs as written, exactly, within a few bytes.
std::uint64_t journal_size(const std::vector<RollbackRecord>& runs);

// An upper bound of the size of a history of these runs as written, when every entry of the runs
// from `changing_from` on may still change its status and gain a failure text (which names the
// entry's paths at most twice each, in at most 256 further bytes): the room to reserve for a save.
std::uint64_t journal_size_bound(const std::vector<RollbackRecord>& runs, std::size_t changing_from);

// The parts of journal_size_bound, for a journal read one run at a time: the document around the
// runs, and one run (changing: as the runs from `changing_from` on).
std::uint64_t journal_frame_size();
std::uint64_t run_size_bound(const RollbackRecord& run, bool changing);

// Whether the last of `runs`, a new run, fits: the journal it makes when every file succeeds must
// not be larger than max_journal_bytes. Refused (kind Refused) with what it would take and what
// to do; `journal` is the file, for the text.
Result<void> check_new_run_fits(const std::vector<RollbackRecord>& runs, const std::filesystem::path& journal);

class JournalReservation {
public:
    // Reserves `bytes` for the next save of the journal in `folder`. Temporary files of earlier
    // saves that a killed process left (older than a minute) are removed first; call this only
    // while holding the journal's lock.
    static Result<JournalReservation> reserve(const std::filesystem::path& folder, std::uint64_t bytes);

    // Writes the bytes into the reserved file, synced, and renames it over `target` (a file in
    // the reservation's folder). The reservation is used up afterwards, also on failure.
    Result<void> commit(const std::filesystem::path& target, std::string_view bytes);
    // The same with the bytes written piece by piece by `produce`, so that a journal of many runs
    // need not be held whole in memory to be saved.
    using Sink = std::function<Result<void>(std::string_view)>;
    using Producer = std::function<Result<void>(const Sink&)>;
    Result<void> commit(const std::filesystem::path& target, const Producer& produce);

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
