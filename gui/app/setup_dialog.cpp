#include "gui/app/setup_dialog.h"

#include "gui/state/app_state.h"
#include "gui/app/learn_dialog.h"
#include "gui/app/wizard_dialog.h"

namespace vesk {

namespace {

// The selected job when it is analysed, else the first analysed job in list order.
const Job* job_to_set_up(const AppState& state) {
    if (const Job* selected = state.selected_job(); selected && selected->analysis) return selected;
    for (const Job& job : state.jobs) {
        if (job.analysis) return &job;
    }
    return nullptr;
}

}  // namespace

void offer_setup_dialog(AppState& state, std::string project) {
    const Job* job = job_to_set_up(state);
    if (!job) return;
    state.setup_dialog = SetupDialog{.project = std::move(project), .job = job->id, .wizard = true, .learn = false};
}

void setup_set_wizard(AppState& state, bool value) {
    if (state.setup_dialog) state.setup_dialog->wizard = value;
}

void setup_set_learn(AppState& state, bool value) {
    if (state.setup_dialog) state.setup_dialog->learn = value;
}

void setup_skip(AppState& state) { state.setup_dialog.reset(); }

void setup_continue(AppState& state) {
    if (!state.setup_dialog) return;
    SetupDialog dialog = std::move(*state.setup_dialog);
    state.setup_dialog.reset();
    if (!dialog.wizard && !dialog.learn) return;
    // The follow-up dialogs work on the selected job: make it the one the offer was made for,
    // so that the wizard and the labels it chains into both see that job's media.
    if (state.find_job(dialog.job)) state.selected = dialog.job;
    if (dialog.wizard) {
        open_wizard(state);
        if (dialog.learn && state.wizard_dialog) state.wizard_dialog->then_learn = true;
        return;
    }
    open_learn_dialog(state);
}

}  // namespace vesk
