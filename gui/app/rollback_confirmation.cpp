#include "gui/app/rollback_confirmation.h"

#include "gui/app/rollback_preview.h"
#include "gui/app/rollback_run.h"

namespace vesk {

void request_job_rollback(StateCell& cell, JobId id, const EventSender& sender, const ThreadStarter& start_thread) {
    const AppState& state = cell.read();
    const Job* job = state.find_job(id);
    if (!job || !job->report || !job->state.is<JobState::Done>() || state.rollback_confirmation) return;
    std::optional<RollbackPreview> preview = preview_job_rollback(state, *job);
    if (!preview) {
        // The journal cannot be read: the rollback itself reports why.
        start_rollback(sender, id, job->report->rollback_path, start_thread);
        return;
    }
    cell.write([&](AppState& s) {
        Job* j = s.find_job(id);
        if (preview->runs.empty()) {
            j->state = JobState::RolledBack{};
            j->message = "Nothing to roll back: this run and every later one were undone already";
            return;
        }
        s.rollback_confirmation = RollbackConfirmation{RollbackConfirmation::Source::Card, id, std::move(*preview)};
    });
}

void request_dialog_rollback(StateCell& cell, const EventSender& sender, const ThreadStarter& start_thread) {
    const AppState& state = cell.read();
    if (!state.rollback_dialog || state.rollback_confirmation) return;
    RollbackPreview preview = preview_dialog_rollback(state, *state.rollback_dialog);
    if (preview.runs.empty()) {
        rollback_dialog_rollback(cell, sender, start_thread);
        return;
    }
    JobId job = state.rollback_dialog->job;
    cell.write([&](AppState& s) {
        s.rollback_confirmation = RollbackConfirmation{RollbackConfirmation::Source::Dialog, job, std::move(preview)};
    });
}

void confirm_rollback(StateCell& cell, const EventSender& sender, const ThreadStarter& start_thread) {
    if (!cell.read().rollback_confirmation) return;
    RollbackConfirmation confirmation = cell.write([](AppState& s) {
        RollbackConfirmation taken = std::move(*s.rollback_confirmation);
        s.rollback_confirmation.reset();
        return taken;
    });
    const AppState& state = cell.read();
    if (confirmation.source == RollbackConfirmation::Source::Card) {
        const Job* job = state.find_job(confirmation.job);
        if (!job || !job->report || !job->state.is<JobState::Done>()) return;
        start_rollback(sender, job->id, job->report->rollback_path, start_thread);
        return;
    }
    if (state.rollback_dialog && state.rollback_dialog->job == confirmation.job)
        rollback_dialog_rollback(cell, sender, start_thread);
}

void cancel_rollback_confirmation(StateCell& cell) {
    if (!cell.read().rollback_confirmation) return;
    cell.write([](AppState& s) { s.rollback_confirmation.reset(); });
}

}  // namespace vesk
