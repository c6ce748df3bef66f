/*
 * Turns rollback journals into the summary shown before an undo, and works out which processed
 * jobs a finished rollback has undone. Reading and building are kept apart: the read functions
 * load histories from disk, while the preview builders and mark_undone_jobs work on what they are
 * given. Both halves tie a journal run to a job through run_of_report, and both take a run without
 * pending files as undone. For the second half, processed_runs copies what is needed out of the
 * state, undone_jobs reads the disk, and mark_undone_jobs writes the answer back.
 */
#include "gui/app/rollback_preview.h"

#include <map>

#include <fmt/format.h>

#include "core/rollback/history_file.h"
#include "core/rollback/path_text.h"

namespace vesk {

namespace {

// Compares the text only, without touching the disk: "a/./b" equals "a/b", but a link and its
// target differ.
bool same_path(const std::filesystem::path& a, const std::filesystem::path& b) {
    return a.lexically_normal() == b.lexically_normal();
}

// Entries an undo acts on: Done ones, and Planned ones a killed run left (undo finds out from the
// disk whether their file was moved).
std::size_t pending_files(const RollbackRecord& run) {
    return run.count_status(EntryStatus::Done) + run.count_status(EntryStatus::Planned);
}

// Any other operation is counted as renamed back, since its undo moves files rather than deleting
// them.
bool deletes_copies(const RollbackRecord& run) { return run.operation == "copy"; }

// The job of the window whose report describes the run, if any.
const Job* owner_of(const RollbackRecord& run, const AppState& state) {
    for (const Job& job : state.jobs) {
        if (job.report && run_of_report(run, *job.report)) return &job;
    }
    return nullptr;
}

}  // namespace

bool run_of_report(const RollbackRecord& run, const ExecutionReport& report) {
    if (report.succeeded.empty()) return false;
    // One pair is enough to recognise a run, but source and target must both match within the same
    // entry.
    const auto& [source, target] = report.succeeded.front();
    for (const RollbackEntry& entry : run.entries) {
        if (same_path(entry.original_path, source) && same_path(entry.new_path, target)) return true;
    }
    return false;
}

void add_preview_runs(RollbackPreview& preview, const RollbackHistory& history, std::size_t point,
                      const std::string& folder, const AppState& state, std::optional<JobId> self) {
    // Walks down from the newest and stops after `point` itself: with 3 runs and point 1 it visits
    // 2, then 1. A point at or past the end visits nothing.
    for (std::size_t i = history.runs.size(); i-- > point;) {
        const RollbackRecord& run = history.runs[i];
        std::size_t files = pending_files(run);
        if (files == 0) continue;  // undone already: the rollback passes over it
        PreviewRun shown{.created_utc = run.created_utc, .operation = run.operation, .files = files, .folder = folder};
        if (const Job* owner = owner_of(run, state)) {
            shown.job_title = owner->title();
            shown.this_job = self && owner->id == *self;
        }
        (deletes_copies(run) ? preview.copies_deleted : preview.renamed_back) += files;
        preview.runs.push_back(std::move(shown));
    }
}

RollbackPreview preview_of_journals(const AppState& state, const std::vector<PreviewJournal>& journals,
                                    std::optional<JobId> self) {
    RollbackPreview preview;
    for (const PreviewJournal& journal : journals)
        add_preview_runs(preview, journal.history, journal.point, journal.folder, state, self);
    return preview;
}

Result<PreviewJournal> read_job_journal(const std::filesystem::path& rollback_path) {
    RollbackHistory history = VESK_TRY(rollback::load_history(rollback_path.parent_path()));
    // Point 0 is the oldest run, so the preview covers the whole journal.
    return PreviewJournal{path_text(rollback_path.parent_path()), 0, std::move(history)};
}

std::optional<RollbackPreview> preview_job_rollback(const AppState& state, const Job& job) {
    if (!job.report) return std::nullopt;
    auto journal = read_job_journal(job.report->rollback_path);
    if (!journal) return std::nullopt;
    return preview_of_journals(state, {std::move(*journal)}, job.id);
}

std::vector<PreviewJournal> read_dialog_journals(const std::vector<RollbackFolderView>& folders) {
    std::vector<PreviewJournal> journals;
    for (const RollbackFolderView& view : folders) {
        if (!view.selected_point) continue;
        auto history = rollback::load_history(view.path);
        if (!history) continue;
        journals.push_back({view.folder, *view.selected_point, std::move(*history)});
    }
    return journals;
}

RollbackPreview preview_dialog_rollback(const AppState& state, const RollbackDialog& dialog) {
    return preview_of_journals(state, read_dialog_journals(dialog.folders), std::nullopt);
}

std::vector<ProcessedRun> processed_runs(const AppState& state) {
    std::vector<ProcessedRun> runs;
    for (const Job& job : state.jobs) {
        if (!job.state.is<JobState::Done>() || !job.report || job.report->succeeded.empty()) continue;
        // The normalised folder is the map key in undone_jobs, so jobs that share a folder share
        // one read.
        runs.push_back({job.id, job.report->rollback_path.parent_path().lexically_normal(), job.report->succeeded.front()});
    }
    return runs;
}

std::vector<JobId> undone_jobs(const std::vector<ProcessedRun>& runs) {
    std::map<std::filesystem::path, std::optional<RollbackHistory>> journals;
    std::vector<JobId> undone;
    for (const ProcessedRun& processed : runs) {
        // A failed load leaves the empty optional in the map, so the folder's other jobs skip it
        // without reading again.
        auto [it, fresh] = journals.try_emplace(processed.folder);
        if (fresh) {
            if (auto history = rollback::load_history(processed.folder)) it->second = std::move(*history);
        }
        if (!it->second) continue;
        // A report holding just the first pair lets run_of_report do the matching here too.
        ExecutionReport report;
        report.succeeded = {processed.first};
        for (const RollbackRecord& run : it->second->runs) {
            if (!run_of_report(run, report)) continue;
            if (pending_files(run) == 0) undone.push_back(processed.job);
            break;
        }
    }
    return undone;
}

void mark_undone_jobs(AppState& state, const AppEvent::UndoneJobsRead& read) {
    for (JobId id : read.undone) {
        Job* job = state.find_job(id);
        // The answer was worked out on a snapshot; the job may have been removed or have changed
        // state since.
        if (!job || !job->state.is<JobState::Done>()) continue;
        job->state = JobState::RolledBack{};
        if (id != read.rollback_job) job->message = fmt::format("This run was undone by {}", read.by);
    }
}

}  // namespace vesk
