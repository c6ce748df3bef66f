#pragma once
// The records of the rollback dialog: for each dropped folder that already holds rename runs,
// the runs offered as rename points and the one picked.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace vesk {

// One recorded run offered as a point to restore.
struct RenamePointView {
    std::string created_utc;
    std::string operation;
    std::string sample_original;  // file name of the run's first entry before the run; "" when none
    std::string sample_current;   // its file name after the run; "" when none
    std::size_t file_count = 0;
    std::size_t undoable_count = 0;  // entries still Done

    bool operator==(const RenamePointView&) const = default;
};

// One folder of the job with its runs, oldest first (the index is the run's index).
struct RollbackFolderView {
    // Absent: "Don't roll back". Starts at 0, the oldest run, which restores the original names.
    std::optional<std::size_t> selected_point = 0;
    std::string folder;  // full path text, for display (invalid UTF-8 replaced)
    std::filesystem::path path;  // the folder itself, which the rollback works on
    std::vector<RenamePointView> points;

    bool operator==(const RollbackFolderView&) const = default;
};

// The open dialog: one job's folders, and the later jobs waiting for the same choice.
struct RollbackDialog {
    std::vector<RollbackFolderView> folders;
    std::vector<std::uint64_t> pending_jobs;  // job ids, first come first
    std::uint64_t job = 0;
    // The job's rollback files are being read again now that its turn has come; the folders
    // arrive with the answer.
    bool loading = false;

    bool operator==(const RollbackDialog&) const = default;
};

// A new job whose folders' rollback files are being read: once they are, it is offered the
// rollback dialog (in the order the jobs were added) or analysed.
struct HistoryCheck {
    std::uint64_t job = 0;
    std::optional<std::vector<RollbackFolderView>> views;  // the answer, once it came

    bool operator==(const HistoryCheck&) const = default;
};

// One run a rollback is about to undo, as the confirmation lists it.
struct PreviewRun {
    std::string created_utc;
    std::string operation;
    std::size_t files = 0;  // entries it will act on
    std::string folder;     // the journal's folder, as text
    // The window's job that made the run, when it is one of them; this_job when it is the job
    // whose Rollback asked.
    std::optional<std::string> job_title;
    bool this_job = false;

    bool operator==(const PreviewRun&) const = default;
};

struct RollbackPreview {
    std::vector<PreviewRun> runs;     // in the order they are undone, newest first
    std::size_t renamed_back = 0;     // files that go back to their old names
    std::size_t copies_deleted = 0;   // copies that are deleted

    bool operator==(const RollbackPreview&) const = default;
};

// The question asked before any rollback; Roll Back carries on with the rollback it stands for.
struct RollbackConfirmation {
    enum class Source { Card, Dialog };
    Source source = Source::Card;
    std::uint64_t job = 0;
    RollbackPreview preview;
    // The rollback files are being read; the preview arrives with the answer, and until then
    // nothing can be confirmed.
    bool loading = false;

    bool operator==(const RollbackConfirmation&) const = default;
};

}  // namespace vesk
