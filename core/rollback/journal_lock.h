#pragma once
// One run or undo per journal at a time, across processes and machines. Two runs that each load
// the journal, add their run and save it would otherwise erase each other's record, and the
// files of the erased run could no longer be undone. The lock is an open file description lock
// (fcntl F_OFD_SETLK) on ".rollback.vesk.lock" beside the journal: it is tied to this open file,
// not to the process, so two threads of one process exclude each other too, and it is honoured
// by local file systems and NFSv4. It goes with the descriptor when the holder closes it or dies,
// so a killed run never leaves a folder locked. The holder removes the lock file before it lets
// go, so the media folder keeps no trace of it; a waiter that then gets the lock of the removed
// file sees that the name no longer leads to it and starts over with a new one.
#include <chrono>
#include <filesystem>
#include <string_view>

#include "core/result.h"

namespace vesk::rollback {

inline constexpr std::string_view lock_file_name = ".rollback.vesk.lock";

// How long a run waits for another one on the same journal before it gives up.
inline constexpr std::chrono::milliseconds default_lock_wait{3000};

class JournalLock {
public:
    // Takes the lock of the journal in `folder`, waiting up to `wait` while another run holds it;
    // then fails with "another run is using <journal>; try again when it has finished".
    static Result<JournalLock> acquire(const std::filesystem::path& folder,
                                       std::chrono::milliseconds wait = default_lock_wait);

    JournalLock(JournalLock&& other) noexcept;
    JournalLock& operator=(JournalLock&& other) noexcept;
    JournalLock(const JournalLock&) = delete;
    JournalLock& operator=(const JournalLock&) = delete;
    ~JournalLock();  // removes the lock file, then releases the lock

private:
    JournalLock(int fd, std::filesystem::path path) : fd_(fd), path_(std::move(path)) {}
    // Removes the lock file and lets go of the lock, if this one holds it.
    void release() noexcept;
    int fd_ = -1;
    std::filesystem::path path_;
};

}  // namespace vesk::rollback
