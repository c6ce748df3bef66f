#pragma once
// Background runs for a job that a write asks for but cannot start itself: the reducer starts no
// threads, so its rules ask here, and the event handler starts what was asked once the writes are
// over (as it hands database steps to their worker).
//
//   state.ask_job_run({JobRun::Kind::Analyse, job});    // in a write
//   start_job_runs(cell, sender, start_thread);          // after it
#include <cstdint>
#include <string>

namespace vesk {

struct JobRun {
    enum class Kind {
        ReadRollbackFiles,  // the rollback dialog's job, read again now that its turn has come
        Analyse,
        Rollback,  // a processed job's rollback, when its journal could not be read to ask first
        DialogRollback,  // the rollback dialog's Roll Back, when it has nothing to ask about
        Process,  // the job's checked plan (its preview's process_plan), run with the settings in force
    };
    Kind kind = Kind::Analyse;
    std::uint64_t job = 0;

    bool operator==(const JobRun&) const = default;
};

// After a rollback: the processed jobs' rollback files are to be read, to find the runs it undid.
struct UndoneJobsCheck {
    std::string by;  // names the rollback in the cards' messages
    std::uint64_t rollback_job = 0;

    bool operator==(const UndoneJobsCheck&) const = default;
};

}  // namespace vesk
