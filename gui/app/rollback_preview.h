#pragma once
// What a rollback will do, read from the journals before anything is undone, so the window can
// ask first: the runs it undoes (newest first) and whose they are, how many files go back to their
// old names and how many copies are deleted. Also which processed jobs a rollback has undone.
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/rollback/execute_plan.h"
#include "core/rollback/rollback_record.h"
#include "gui/state/app_state.h"
#include "gui/app/app_event.h"

namespace vesk {

// Whether the run is the one that job's report describes (its first processed file is in it).
bool run_of_report(const RollbackRecord& run, const ExecutionReport& report);

// The runs undone by undoing the journal's runs from the newest down to `point`, with their
// owners among the window's jobs; runs with nothing left to undo are left out.
void add_preview_runs(RollbackPreview& preview, const RollbackHistory& history, std::size_t point,
                      const std::string& folder, const AppState& state, std::optional<JobId> self);

// The preview of the journals read: each one's runs from its point up, owners named from the
// window's jobs (`self` is the job whose Rollback asked).
RollbackPreview preview_of_journals(const AppState& state, const std::vector<PreviewJournal>& journals,
                                    std::optional<JobId> self);

// The journal a Processed card's Rollback undoes, all of it. Reads the rollback file (which may
// be large, or on a slow volume): never on the window's thread.
Result<PreviewJournal> read_job_journal(const std::filesystem::path& rollback_path);

// The preview of a Processed card's Rollback: every run of the job's journal. Absent when the
// journal cannot be read. Reads it as read_job_journal does.
std::optional<RollbackPreview> preview_job_rollback(const AppState& state, const Job& job);

// The journals the rollback dialog's choice undoes: each folder with a picked point, back to it;
// folders whose journal cannot be read are left out. Reads the rollback files: never on the
// window's thread.
std::vector<PreviewJournal> read_dialog_journals(const std::vector<RollbackFolderView>& folders);

// The preview of the rollback dialog's choice: each folder back to its picked point. Reads the
// journals as read_dialog_journals does.
RollbackPreview preview_dialog_rollback(const AppState& state, const RollbackDialog& dialog);

// A processed job's run as its rollback file holds it: the folder of the file and the first
// processed file, enough to find the run and tell whether it has been undone.
struct ProcessedRun {
    JobId job = 0;
    std::filesystem::path folder;
    std::pair<std::filesystem::path, std::filesystem::path> first;  // (source, target)
};

// The runs of the processed (Done) jobs, from the state alone.
std::vector<ProcessedRun> processed_runs(const AppState& state);

// The jobs among them whose run is undone completely now. Reads every folder's rollback file
// once (which may be large, or on a slow volume): never on the window's thread.
std::vector<JobId> undone_jobs(const std::vector<ProcessedRun>& runs);

// Processed jobs whose run a rollback has undone completely since: they become RolledBack and
// say so (naming the rollback), and offer no Rollback any more. The rollback's own job keeps the
// message it has. Jobs removed meanwhile, or no longer Done, are left as they are.
void mark_undone_jobs(AppState& state, const AppEvent::UndoneJobsRead& read);

}  // namespace vesk
