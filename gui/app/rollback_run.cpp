/*
 * Carries a rollback from the user's choice to the updated job cards. Worker threads read
 * histories and undo files, and answer with events; the apply_ functions turn those events into
 * state changes. State-side functions start no thread themselves: they leave requests in the state
 * (ask_job_run, ask_database, undone_checks) to be acted on after the write. New jobs wait in
 * history_checks until their turn, then one owns the open dialog while the others queue in its
 * pending_jobs. A finished rollback ends in apply_rollback_done, which asks for the other
 * processed jobs to be checked as well.
 */
#include "gui/app/rollback_run.h"

#include <algorithm>
#include <utility>

#include <fmt/format.h>

#include "core/project_database/memory_store.h"
#include "core/rollback/history_file.h"
#include "core/rollback/path_text.h"
#include "core/rollback/undo.h"
#include "gui/app/analysis_run.h"
#include "gui/app/history.h"
#include "gui/app/projects.h"
#include "gui/app/rollback_preview.h"
#include "gui/app/undo_progress_relay.h"

namespace vesk {

namespace {

std::string file_name_text(const std::filesystem::path& p) { return utf8_lossy(p.filename().native()); }

// Looks at the entry itself, so a link whose target is gone still counts as present. The
// error_code form keeps a failed lookup from throwing.
bool exists_here(const std::filesystem::path& path) {
    std::error_code error;
    return std::filesystem::exists(std::filesystem::symlink_status(path, error));
}

// The name the first file of run `index` has on disk now: followed through the later runs that
// renamed it again, while it is there; its original name once it is back (or was never moved);
// nothing when it is under neither.
std::string name_on_disk(const RollbackHistory& history, std::size_t index, const std::filesystem::path& folder) {
    // Journal entries may be relative; they are taken from the folder, so relative and absolute
    // spellings of one file compare equal.
    auto resolve = [&](const std::filesystem::path& p) { return p.is_absolute() ? p : folder / p; };
    // The caller must make sure the run has entries; point_view does.
    const RollbackEntry& entry = history.runs[index].entries.front();
    if (entry.status != EntryStatus::RolledBack) {
        std::filesystem::path current = entry.new_path;
        // Follows one rename per later run: if this run made a into b and the next made b into c,
        // `current` ends as c. Entries that are not Done are passed over, because they give no
        // sure new name.
        for (std::size_t later = index + 1; later < history.runs.size(); ++later) {
            for (const RollbackEntry& next : history.runs[later].entries) {
                if (next.status == EntryStatus::Done && resolve(next.original_path) == resolve(current)) {
                    current = next.new_path;
                    break;
                }
            }
        }
        if (exists_here(resolve(current))) return file_name_text(current);
    }
    if (exists_here(resolve(entry.original_path))) return file_name_text(entry.original_path);
    return {};
}

// Builds what the dialog shows for one run. file_count covers every entry, undoable_count just
// those an undo would still act on, so the two differ once part of the run is undone.
RenamePointView point_view(const RollbackHistory& history, std::size_t index, const std::filesystem::path& folder) {
    const RollbackRecord& run = history.runs[index];
    RenamePointView point{
        .created_utc = run.created_utc,
        .operation = run.operation,
        .file_count = run.entries.size(),
        .undoable_count = run.count_status(EntryStatus::Done) + run.count_status(EntryStatus::Planned),
    };
    if (!run.entries.empty()) {
        point.sample_original = file_name_text(run.entries.front().original_path);
        point.sample_current = name_on_disk(history, index, folder);
    }
    return point;
}

struct UndoCounts {
    std::size_t restored = 0;
    std::size_t failed = 0;
};

void count(const std::vector<rollback::UndoOutcome>& outcomes, UndoCounts& counts) {
    // Each outcome is one file; a truthy one was restored.
    for (const auto& o : outcomes) ++(o.outcome ? counts.restored : counts.failed);
}

std::string complete_message(const UndoCounts& counts) {
    return fmt::format("Rollback complete: {} restored, {} failed", counts.restored, counts.failed);
}

// A rollback that restored nothing says so rather than "complete".
std::string nothing_restored_message(const UndoCounts& counts) {
    return fmt::format("none of the {} files could be restored", counts.failed);
}

// Runs on the worker thread: undoes the chosen folders in turn, reports once for all of them, then
// analyses the job's folders on the same thread, so the analysis sees the names the undo left.
void dialog_rollback_thread(const EventSender& sender, JobId job, const std::vector<RollbackFolderView>& views,
                            const std::vector<std::filesystem::path>& folders) {
    UndoCounts counts;
    std::optional<std::string> kept_error;
    const rollback::UndoEvents events = undo_progress_events(sender, job);
    for (const RollbackFolderView& view : views) {
        // "Don't roll back" was picked for this folder, or it had nothing to undo.
        if (!view.selected_point) continue;
        auto outcomes = rollback::execute_from(view.path, *view.selected_point, events);
        if (outcomes) {
            count(*outcomes, counts);
        } else {
            // A folder whose undo could not run counts as one failure, however many files it
            // holds, and the remaining folders are still tried.
            ++counts.failed;
            if (!kept_error) kept_error = fmt::format("{}: {}", view.folder, outcomes.error().display());
        }
    }
    bool chosen = std::any_of(views.begin(), views.end(), [](const RollbackFolderView& v) { return v.selected_point.has_value(); });
    // The first match wins, so a folder error hides the counts even when other folders were
    // restored. Without one, 3 restored and 1 failed reads as complete with both counts, while 0
    // restored and 2 failed reads as none of the 2 files.
    std::string message = kept_error                        ? fmt::format("Rollback failed: {}", *kept_error)
                          : counts.restored                 ? complete_message(counts)
                          : counts.failed                   ? "Rollback failed: " + nothing_restored_message(counts)
                          : chosen                          ? std::string("Nothing to roll back: the chosen runs were undone already")
                                                            : std::string("No rollback — keeping current names");
    // The failed flag stays false because the text already carries its own "Rollback failed: ";
    // apply_rollback_done would put a second one in front.
    sender.send(AppEvent::RollbackDone{job, false, std::move(message)});
    run_analysis(sender, job, folders);
}

// The job goes on to its analysis, started once the state write is over.
void analyse_now(AppState& state, Job& job) {
    job.state = JobState::Analyzing{0, 0};
    state.ask_job_run({JobRun::Kind::Analyse, job.id});
}

// New jobs with history are offered the dialog in the order they were added: an answer waits
// until every job added before it has had its own.
void settle_history_checks(AppState& state) {
    std::vector<HistoryCheck>& checks = state.history_checks;
    // Only the front can be released: if A still waits and B has its views, B stays. Once A is
    // answered, the loop offers both, A first.
    while (!checks.empty() && checks.front().views) {
        // Moved out before the erase, which would destroy the entry while its views are still
        // needed.
        HistoryCheck check = std::move(checks.front());
        checks.erase(checks.begin());
        offer_rollback_dialog(state, check.job, std::move(*check.views));
    }
}

}  // namespace

std::vector<RollbackFolderView> rollback_folder_views(const std::vector<std::filesystem::path>& folders) {
    std::vector<RollbackFolderView> views;
    for (const auto& folder : folders) {
        auto history = rollback::load_history(folder);
        if (!history || history->runs.empty()) continue;
        RollbackFolderView view;
        view.folder = path_text(folder);
        view.path = folder;
        // Points are pushed in run order without gaps, so a point's index is also its run's index.
        // The dialog's selected_point is passed to execute_from on that basis; filtering or
        // sorting here would undo the wrong runs.
        for (std::size_t i = 0; i < history->runs.size(); ++i) view.points.push_back(point_view(*history, i, folder));
        // The original names are the default only while rolling back would change something.
        bool anything_to_undo = std::any_of(view.points.begin(), view.points.end(),
                                            [](const RenamePointView& p) { return p.undoable_count > 0; });
        // With no point picked, the dialog's Roll Back leaves this folder alone.
        if (!anything_to_undo) view.selected_point.reset();
        views.push_back(std::move(view));
    }
    return views;
}

void start_rollback_read(EventSender sender, JobId job, std::vector<std::filesystem::path> folders,
                         const ThreadStarter& start_thread) {
    // The work owns copies of all it uses, since it may outlive this call.
    auto work = [sender, job, folders = std::move(folders)] {
        sender.send(AppEvent::RollbackViewsRead{job, rollback_folder_views(folders)});
    };
    start_worker(start_thread, std::move(work),
                 [&](std::string) { sender.send(AppEvent::RollbackViewsRead{job, {}}); });
}

// The same event answers two kinds of waiting: a new job's first check, looked for first, and a
// queued job whose dialog is open but still loading.
void apply_rollback_views_read(AppState& state, AppEvent::RollbackViewsRead& event) {
    auto check = std::ranges::find(state.history_checks, event.job, &HistoryCheck::job);
    if (check != state.history_checks.end()) {
        if (!event.views.empty()) {
            // Kept with the check rather than offered at once, as an earlier job may still be
            // unanswered.
            check->views = std::move(event.views);
        } else {
            state.history_checks.erase(check);
            if (Job* job = state.find_job(event.job)) {
                if (project_name(state) == kDefaultProject) state.prompt_project = true;
                analyse_now(state, *job);
            }
        }
        // Needed in both cases: this answer, or the removal of this check, may free answered jobs
        // queued behind it.
        settle_history_checks(state);
        return;
    }
    RollbackDialog* dialog = state.rollback_dialog ? &*state.rollback_dialog : nullptr;
    // Ignores an answer that comes after the dialog closed, was filled, or passed to another job.
    if (!dialog || !dialog->loading || dialog->job != event.job) return;
    if (!event.views.empty()) {
        dialog->folders = std::move(event.views);
        dialog->loading = false;
        return;
    }
    // Its history went away while it waited: nothing to choose, so it is analysed.
    take_rollback_dialog(state);
    if (Job* job = state.find_job(event.job)) analyse_now(state, *job);
}

// Must run when a job is removed: no answer would be accepted for it afterwards, and a check left
// at the front would hold back those behind it.
void forget_rollback_waits(AppState& state, JobId job) {
    std::erase_if(state.history_checks, [&](const HistoryCheck& c) { return c.job == job; });
    settle_history_checks(state);
    // Only a loading dialog is closed here. One that already shows its folders stays, and its
    // Continue and Roll Back cope with the missing job.
    if (state.rollback_dialog && state.rollback_dialog->loading && state.rollback_dialog->job == job)
        take_rollback_dialog(state);
}

void start_rollback(EventSender sender, JobId job, std::filesystem::path rollback_file,
                    const ThreadStarter& start_thread) {
    auto work = [sender, job, rollback_file] {
        auto outcomes = rollback::execute(rollback_file, undo_progress_events(sender, job));
        // The undo as a whole could not run, so there are no outcomes to count.
        if (!outcomes) {
            sender.send(AppEvent::RollbackDone{job, true, outcomes.error().display()});
            return;
        }
        UndoCounts counts;
        count(*outcomes, counts);
        // Failure means that nothing came back although something was tried. With 2 restored and 1
        // failed the rollback still counts as done, and the card becomes RolledBack with both
        // counts.
        if (counts.restored == 0 && counts.failed > 0) {
            sender.send(AppEvent::RollbackDone{job, true, nothing_restored_message(counts)});
        } else if (counts.restored == 0) {
            sender.send(AppEvent::RollbackDone{
                job, false, "Nothing to roll back: every run in this rollback file was undone already"});
        } else {
            sender.send(AppEvent::RollbackDone{job, false, complete_message(counts)});
        }
    };
    // The fallback refers to this function's own parameters, so it is valid only while
    // start_worker has not returned.
    start_worker(start_thread, std::move(work),
                 [&](std::string error) { sender.send(AppEvent::RollbackDone{job, true, std::move(error)}); });
}

void offer_rollback_dialog(AppState& state, JobId job, std::vector<RollbackFolderView> views) {
    Job* added = state.find_job(job);
    if (!added || views.empty()) return;
    added->state = JobState::RollbackFound{};
    // The request holds copies of the project name and folders, so it does not depend on the job
    // still existing when it runs.
    ask_database(state, [project = project_name(state), folders = added->folders](const EventSender& sender) {
        std::string what = fmt::format("Could not remember the folders for {}", project_label(project));
        auto store = MemoryStore::open();
        if (!store) {
            sender.send(AppEvent::DatabaseFailed{database_failure(what, store.error())});
            return;
        }
        for (const auto& folder : folders) {
            // The first folder that cannot be recorded ends the request, so one failure is
            // reported instead of one per folder.
            if (auto recorded = store->record_folder(project, folder); !recorded) {
                sender.send(AppEvent::DatabaseFailed{database_failure(what, recorded.error())});
                return;
            }
        }
    });
    if (!state.rollback_dialog) {
        state.rollback_dialog = RollbackDialog{std::move(views), {}, job};
    } else {
        // The views just read are dropped here. They could be stale by the time this job's turn
        // comes, so take_rollback_dialog asks for a new read.
        state.rollback_dialog->pending_jobs.push_back(job);
    }
}

std::optional<RollbackDialog> take_rollback_dialog(AppState& state) {
    // Clears the state first, so that no dialog is left open when no queued job remains.
    std::optional<RollbackDialog> taken = std::exchange(state.rollback_dialog, std::nullopt);
    if (!taken) return taken;
    const std::vector<JobId>& pending = taken->pending_jobs;
    for (std::size_t i = 0; i < pending.size(); ++i) {
        if (!state.find_job(pending[i])) continue;  // removed while it waited
        // The new dialog inherits the rest of the queue: with 4, 7, 9 pending and 4 removed, it
        // belongs to 7 and keeps 9. It has no folders until the read is answered.
        state.rollback_dialog = RollbackDialog{
            .pending_jobs = std::vector<JobId>(pending.begin() + i + 1, pending.end()), .job = pending[i], .loading = true};
        state.ask_job_run({JobRun::Kind::ReadRollbackFiles, pending[i]});
        break;
    }
    return taken;
}

// Both indexes are checked before the write, so a choice that no longer fits the dialog changes
// nothing. A loading dialog has no folders, so each choice is refused there.
void rollback_dialog_select(StateCell& cell, std::size_t folder, std::optional<std::size_t> point) {
    const auto& dialog = cell.read().rollback_dialog;
    if (!dialog || folder >= dialog->folders.size()) return;
    if (point && *point >= dialog->folders[folder].points.size()) return;
    cell.write([&](AppState& s) { s.rollback_dialog->folders[folder].selected_point = point; });
}

void rollback_dialog_continue(StateCell& cell) {
    if (!cell.read().rollback_dialog) return;
    cell.write([&](AppState& s) {
        // The continued job's analysis starts before the next job's folders are read again.
        if (Job* job = s.find_job(s.rollback_dialog->job)) analyse_now(s, *job);
        take_rollback_dialog(s);
    });
}

void rollback_dialog_rollback(StateCell& cell, const EventSender& sender, const ThreadStarter& start_thread) {
    // Nothing is picked while the folders are still being read.
    const auto& open = cell.read().rollback_dialog;
    if (!open || open->loading) return;
    struct Rollback {
        JobId job;
        std::vector<RollbackFolderView> views;
        std::vector<std::filesystem::path> folders;
    };
    // Filled inside the write and used after it, so the thread starts once the state is no longer
    // being changed. It stays empty when the job is gone, and then nothing is undone.
    std::optional<Rollback> rollback;
    cell.write([&](AppState& s) {
        std::optional<RollbackDialog> taken = take_rollback_dialog(s);
        // A job removed while its dialog was open has nothing left to roll back for.
        if (Job* job = s.find_job(taken->job)) {
            rollback = Rollback{job->id, std::move(taken->folders), job->folders};
            // Empty progress is set at once, ahead of the first progress event;
            // apply_rollback_done removes it.
            job->undo_progress = UndoProgressView{};
        }
    });
    if (rollback) {
        JobId job = rollback->job;
        // Copied before `rollback` is moved into the work, because the fallback below needs the
        // folders if no thread starts.
        std::vector<std::filesystem::path> folders = rollback->folders;
        auto work = [sender, r = std::move(*rollback)] { dialog_rollback_thread(sender, r.job, r.views, r.folders); };
        start_worker(start_thread, std::move(work), [&](std::string error) {
            // Nothing was undone; the job still goes on to its analysis rather than waiting.
            sender.send(AppEvent::RollbackDone{job, true, std::move(error)});
            start_analysis(sender, job, std::move(folders), start_thread);
        });
    }
}

void start_undone_checks(StateCell& cell, const EventSender& sender, const ThreadStarter& start_thread) {
    if (cell.read().undone_checks.empty()) return;
    // Takes the whole list in one write, so a later call does not start the same checks again.
    std::vector<UndoneJobsCheck> checks = cell.write([](AppState& s) { return std::exchange(s.undone_checks, {}); });
    for (UndoneJobsCheck& check : checks) {
        // The runs are copied from the state here, before the thread starts, so the thread itself
        // reads only the journals.
        auto work = [sender, check, runs = processed_runs(cell.read())] {
            sender.send(AppEvent::UndoneJobsRead{check.by, check.rollback_job, undone_jobs(runs)});
        };
        // Without a thread the cards stay as they are; the next rollback looks again.
        start_worker(start_thread, std::move(work), [](std::string) {});
    }
}

void apply_undone_jobs_read(AppState& state, AppEvent::UndoneJobsRead& event) { mark_undone_jobs(state, event); }

void apply_rollback_progress(AppState& state, const AppEvent::RollbackProgress& event) {
    // Progress may arrive after its job was removed; it is then dropped.
    if (Job* job = state.find_job(event.job)) job->undo_progress = event.progress;
}

// Ends a rollback on the card. The steps after the job's own update run even if the job was
// removed meanwhile, when `by` stays "a rollback", because files on disk may have changed all the
// same.
void apply_rollback_done(AppState& state, AppEvent::RollbackDone& event) {
    std::string by = "a rollback";
    if (Job* job = state.find_job(event.job)) {
        job->undo_progress.reset();
        by = fmt::format("the rollback of {}", job->title());
        if (event.failed) {
            // The state is left as it was, so a Done job stays Done and mark_undone_jobs can still
            // turn it into RolledBack if its run proves undone.
            job->message = fmt::format("Rollback failed: {}", event.message);
        } else {
            job->state = JobState::RolledBack{};
            job->message = std::move(event.message);
        }
    }
    // A rollback undoes every later run of the folder too: other cards whose run it undid say so,
    // and so does this job's card when its run turns out to be undone although the undo failed.
    // Their rollback files are read on a thread, started once the writes are over.
    state.undone_checks.push_back({std::move(by), event.job});
    if (history_of_current_project(state)) state.project_history.reset();
}

}  // namespace vesk
