#pragma once
// What background threads and workers tell the user-interface thread: the runs of jobs, and the
// project database's and the preview worker's answers. Each message carries owned data only.
#include <cstdint>
#include <expected>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "core/analysis/analysis.h"
#include "core/rollback/rollback_record.h"
#include "core/project_database/project_settings.h"
#include "gui/state/history_entry.h"
#include "gui/state/job.h"
#include "gui/state/rollback_views.h"
#include "gui/state/undo_progress.h"

namespace vesk {

// One rollback file read for a confirmation: its runs from `point` up are the ones undone.
struct PreviewJournal {
    std::string folder;  // the journal's folder, as text
    std::size_t point = 0;
    RollbackHistory history;
};

// The variants of AppEvent (named AppEvent::AnalysisProgress and so on).
namespace app_events {

// Sent once per file after its header was read or failed.
struct AnalysisProgress {
    JobId job = 0;
    std::uint64_t done = 0;
    std::uint64_t total = 0;
};
// Sent once at the end of a run; the error form carries a display text.
struct AnalysisDone {
    JobId job = 0;
    std::expected<Analysis, std::string> result;
    // The result's grouping, made by the worker so the window's thread need not; when absent
    // the job groups the result on first use.
    std::shared_ptr<const GroupedAnalysis> grouped;
    // The first of the job's folders that takes no new files, said as the job shows it.
    std::optional<std::string> unwritable;
};
// Sent once per plan item after its file operation, and while a large file is copied.
struct ProcessingProgress {
    JobId job = 0;
    std::uint64_t done = 0;
    std::uint64_t total = 0;
    std::optional<job_states::FileCopy> copying;
};
// Sent once at the end of a processing run; the error form carries a display text.
struct ProcessingDone {
    JobId job = 0;
    std::expected<ExecutionReport, std::string> result;
    // The run found, once it held the journal's lock, that files of its plan had been renamed or
    // moved meanwhile: nothing was done, and the error says so.
    bool folder_changed = false;
};


// Sent by the preview worker: the job's plan view for the inputs `key`; for a Process check
// also the checked plan, when nothing stands in its way.
struct PreviewReady {
    JobId job = 0;
    PreviewKey key;
    std::shared_ptr<const PlanView> view;
    std::shared_ptr<const std::vector<PlanItem>> plan;
    bool for_process = false;
};

// Sent by the rollback threads while they work: after every file, and while a large copy is
// compared with its original.
struct RollbackProgress {
    JobId job = 0;
    UndoProgressView progress;
};
// Sent by the rollback threads: the outcome of undoing runs, for the job's message.
struct RollbackDone {
    JobId job = 0;
    bool failed = false;
    std::string message;
};
// Sent by the thread that reads a job's rollback files: the folders that hold runs, as the
// rollback dialog offers them (empty when none does or none could be read).
struct RollbackViewsRead {
    JobId job = 0;
    std::vector<RollbackFolderView> views;
};
// Sent by the thread that reads the rollback files of the processed jobs after a rollback: the
// jobs whose run is undone completely now. `by` names the rollback, `rollback_job` its own job.
struct UndoneJobsRead {
    std::string by;
    JobId rollback_job = 0;
    std::vector<JobId> undone;
};
// Sent by the thread that reads the rollback files a confirmation lists: the journals read, or
// why the card's journal could not be read.
struct RollbackPreviewRead {
    JobId job = 0;
    RollbackConfirmation::Source source = RollbackConfirmation::Source::Card;
    std::vector<PreviewJournal> journals;
    std::optional<std::string> error;
};
// Sent by the history thread: every recorded run of the project's folders, newest first.
struct HistoryLoaded {
    std::string project;
    std::vector<ProcessedHistoryEntry> entries;
    std::optional<std::string> error;  // the project's folders could not be read
};

// Sent by the database worker for a project change (start-up, switch, create, reset, rename,
// delete): what the current project and its settings become.
struct ProjectLoaded {
    std::uint64_t ticket = 0;  // the change it answers; 0 for none (a step on another project)
    bool changes_current = false;
    std::optional<std::string> current;       // the current project after it, when it changes
    std::optional<ProjectSettings> settings;  // the remembered settings to use, when they change
    std::optional<std::vector<std::string>> projects;  // the project list after it
    std::optional<std::string> error;
};
// Sent by the database worker: the project list for the project dialog.
struct ProjectListLoaded {
    std::vector<std::string> projects;
    bool media_mismatch = false;
    std::optional<std::string> error;
};
// Sent by the database worker when a write (a save, a remembered run) failed.
struct DatabaseFailed {
    std::string error;
};
// Sent by the database worker when a settings save was written after one that failed.
struct DatabaseRecovered {};

}  // namespace app_events

struct AppEvent {
    using AnalysisProgress = app_events::AnalysisProgress;
    using AnalysisDone = app_events::AnalysisDone;
    using ProcessingProgress = app_events::ProcessingProgress;
    using ProcessingDone = app_events::ProcessingDone;
    using PreviewReady = app_events::PreviewReady;
    using RollbackDone = app_events::RollbackDone;
    using RollbackProgress = app_events::RollbackProgress;
    using RollbackViewsRead = app_events::RollbackViewsRead;
    using UndoneJobsRead = app_events::UndoneJobsRead;
    using RollbackPreviewRead = app_events::RollbackPreviewRead;
    using HistoryLoaded = app_events::HistoryLoaded;
    using ProjectLoaded = app_events::ProjectLoaded;
    using ProjectListLoaded = app_events::ProjectListLoaded;
    using DatabaseFailed = app_events::DatabaseFailed;
    using DatabaseRecovered = app_events::DatabaseRecovered;

    using Value = std::variant<AnalysisProgress, AnalysisDone, ProcessingProgress, ProcessingDone, PreviewReady, RollbackDone,
                               RollbackViewsRead, UndoneJobsRead, RollbackPreviewRead, HistoryLoaded, ProjectLoaded, ProjectListLoaded, DatabaseFailed,
                               DatabaseRecovered, RollbackProgress>;

    template <typename T>
        requires std::is_constructible_v<Value, T&&>
    AppEvent(T&& v) : value(std::forward<T>(v)) {}

    Value value;
};

}  // namespace vesk
