/*
 * Asks before a rollback, showing first what it would undo. A request from a job's card or from
 * the rollback dialog puts a loading confirmation into the state and reads the journals on a
 * worker thread; the answer comes back as RollbackPreviewRead and fills in the preview, or skips
 * the question when there is nothing to show. confirm_rollback takes the confirmation out and
 * starts the rollback, checking the job or dialog again because either may have changed while the
 * question was open. At most one confirmation exists at a time.
 */
#include "gui/app/rollback_confirmation.h"

#include "gui/app/jobs.h"
#include "gui/app/rollback_preview.h"
#include "gui/app/rollback_run.h"

namespace vesk {

// Only a finished job with a report and no undo under way can be asked about, and only while no
// other confirmation is open.
void request_job_rollback(StateCell& cell, JobId id, const EventSender& sender, const ThreadStarter& start_thread) {
    const AppState& state = cell.read();
    const Job* job = state.find_job(id);
    if (!job || !job->report || !job->state.is<JobState::Done>() || job->undo_progress || state.rollback_confirmation)
        return;
    std::filesystem::path rollback_path = job->report->rollback_path;
    // Written before the worker starts, because the answer is accepted only if a loading
    // confirmation with the same source and job is there to receive it.
    cell.write([&](AppState& s) {
        s.rollback_confirmation =
            RollbackConfirmation{.source = RollbackConfirmation::Source::Card, .job = id, .loading = true};
    });
    auto work = [sender, id, rollback_path] {
        AppEvent::RollbackPreviewRead read{.job = id, .source = RollbackConfirmation::Source::Card};
        if (auto journal = read_job_journal(rollback_path)) {
            read.journals.push_back(std::move(*journal));
        } else {
            read.error = journal.error().display();
        }
        sender.send(std::move(read));
    };
    // If the worker cannot be started, the error travels as an ordinary answer, so the
    // confirmation does not stay in its loading state.
    start_worker(start_thread, std::move(work), [&](std::string error) {
        sender.send(AppEvent::RollbackPreviewRead{
            .job = id, .source = RollbackConfirmation::Source::Card, .error = std::move(error)});
    });
}

namespace {

// The dialog's question: with nothing to undo the dialog goes on as its Roll Back always did.
void apply_dialog_preview(AppState& state, const AppEvent::RollbackPreviewRead& event) {
    // The dialog was closed or now shows another job, so the question has lost its subject.
    if (!state.rollback_dialog || state.rollback_dialog->job != event.job) {
        state.rollback_confirmation.reset();
        return;
    }
    RollbackPreview preview = preview_of_journals(state, event.journals, std::nullopt);
    if (preview.runs.empty()) {
        state.rollback_confirmation.reset();
        // The reducer has no sender or thread starter at hand, so it leaves the run as a request
        // in the state instead of starting it.
        state.ask_job_run({JobRun::Kind::DialogRollback, event.job});
        return;
    }
    // Relies on the caller having checked that a confirmation is open.
    state.rollback_confirmation->preview = std::move(preview);
    state.rollback_confirmation->loading = false;
}

}  // namespace

void apply_rollback_preview_read(AppState& state, AppEvent::RollbackPreviewRead& event) {
    // Cancelled, or asked again since: nothing waits for this answer.
    RollbackConfirmation* open = state.rollback_confirmation ? &*state.rollback_confirmation : nullptr;
    // The source is compared as well as the job, since the card and the dialog can both ask about
    // the same job.
    if (!open || !open->loading || open->source != event.source || open->job != event.job) return;
    // Branches off before the job is looked up: the dialog's question depends on the open dialog,
    // not on the job's state.
    if (event.source == RollbackConfirmation::Source::Dialog) {
        apply_dialog_preview(state, event);
        return;
    }
    Job* job = state.find_job(event.job);
    if (!job || !job->report || !job->state.is<JobState::Done>()) {
        state.rollback_confirmation.reset();
        return;
    }
    if (event.error) {
        // The journal cannot be read: the rollback itself reports why.
        state.rollback_confirmation.reset();
        // Marks the undo as under way before the run is asked for, which also makes
        // request_job_rollback refuse a second one.
        job->undo_progress = UndoProgressView{};
        state.ask_job_run({JobRun::Kind::Rollback, job->id});
        return;
    }
    // The job's id is passed along here, while the dialog passes none.
    RollbackPreview preview = preview_of_journals(state, event.journals, job->id);
    if (preview.runs.empty()) {
        state.rollback_confirmation.reset();
        job->state = JobState::RolledBack{};
        job->message = "Nothing to roll back: this run and every later one were undone already";
        return;
    }
    open->preview = std::move(preview);
    open->loading = false;
}

void request_dialog_rollback(StateCell& cell, const EventSender& sender, const ThreadStarter& start_thread) {
    const AppState& state = cell.read();
    if (!state.rollback_dialog || state.rollback_dialog->loading || state.rollback_confirmation) return;
    JobId job = state.rollback_dialog->job;
    // Copied so that the worker reads its own list, whatever happens to the dialog meanwhile.
    std::vector<RollbackFolderView> folders = state.rollback_dialog->folders;
    cell.write([&](AppState& s) {
        s.rollback_confirmation =
            RollbackConfirmation{.source = RollbackConfirmation::Source::Dialog, .job = job, .loading = true};
    });
    auto work = [sender, job, folders = std::move(folders)] {
        sender.send(AppEvent::RollbackPreviewRead{
            .job = job, .source = RollbackConfirmation::Source::Dialog, .journals = read_dialog_journals(folders)});
    };
    // Without a thread nothing can be read, so there is nothing to ask about.
    start_worker(start_thread, std::move(work), [&](std::string) {
        sender.send(AppEvent::RollbackPreviewRead{.job = job, .source = RollbackConfirmation::Source::Dialog});
    });
}

void confirm_rollback(StateCell& cell, const EventSender& sender, const ThreadStarter& start_thread) {
    // Nothing is confirmed before the user has seen what it undoes.
    const auto& open = cell.read().rollback_confirmation;
    if (!open || open->loading) return;
    // Moved out and cleared in one write, so a second confirm finds nothing open and cannot start
    // the rollback twice.
    RollbackConfirmation confirmation = cell.write([](AppState& s) {
        RollbackConfirmation taken = std::move(*s.rollback_confirmation);
        s.rollback_confirmation.reset();
        return taken;
    });
    const AppState& state = cell.read();
    if (confirmation.source == RollbackConfirmation::Source::Card) {
        const Job* job = state.find_job(confirmation.job);
        // The same conditions as when the question was asked, checked again because the job may
        // have been removed or changed state since.
        if (!job || !job->report || !job->state.is<JobState::Done>() || job->undo_progress) return;
        // The id and the path are copied before the write below, so nothing after it depends on
        // the job pointer.
        const JobId id = job->id;
        const std::filesystem::path journal = job->report->rollback_path;
        // The card shows the rollback from now on, and offers no second one while it runs.
        cell.write([&](AppState& s) {
            if (Job* j = s.find_job(id)) j->undo_progress = UndoProgressView{};
        });
        start_rollback(sender, id, journal, start_thread);
        return;
    }
    // If the dialog was closed or moved to another job, the confirmation is dropped and nothing is
    // rolled back.
    if (state.rollback_dialog && state.rollback_dialog->job == confirmation.job)
        rollback_dialog_rollback(cell, sender, start_thread);
}

void cancel_rollback_confirmation(StateCell& cell) {
    // Checked first so that a cancel with nothing open causes no write to the state.
    if (!cell.read().rollback_confirmation) return;
    cell.write([](AppState& s) { s.rollback_confirmation.reset(); });
}

}  // namespace vesk
