#pragma once
// The one value the window shows. Owned by the user-interface thread; background threads never
// see it (they post AppEvents instead).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "gui/state/essence_dialog.h"
#include "gui/state/history_entry.h"
#include "gui/state/info_window.h"
#include "gui/state/job.h"
#include "gui/state/job_run.h"
#include "gui/state/learn_dialog.h"
#include "gui/state/project_dialog.h"
#include "gui/state/projects_state.h"
#include "gui/state/rollback_views.h"
#include "gui/state/settings.h"
#include "gui/state/setup_dialog.h"
#include "gui/state/slash_dialog.h"
#include "gui/state/wizard_dialog.h"

namespace vesk {

struct AppState {
    std::optional<JobId> selected;
    std::vector<Job> jobs;  // creation order
    Settings settings;
    // Absent means the default project (stored as "_default").
    std::optional<std::string> current_project;
    std::optional<SlashDialog> slash_dialog;
    std::optional<RollbackDialog> rollback_dialog;
    // The question asked before a rollback starts; drawn above every other dialog.
    std::optional<RollbackConfirmation> rollback_confirmation;
    std::optional<EssenceDialog> essence_dialog;
    std::optional<ProjectDialog> project_dialog;
    std::optional<SetupDialog> setup_dialog;
    std::optional<LearnDialog> learn_dialog;
    // The variables-help dialog's working copy of the pattern; open while present.
    std::optional<std::string> variables_help;
    std::optional<WizardDialog> wizard_dialog;
    // The About or the keyboard-shortcuts window, while one is open.
    std::optional<InfoWindow> info_window;
    // The Processed column's history, and the project it was loaded for.
    std::optional<ProjectHistory> project_history;
    JobId next_job_id = 0;
    bool history_loading = false;  // a history load is under way
    bool prompt_project = false;   // offer the project dialog after the next finished analysis
    // The project database's answers still awaited for the current project, and the last
    // failure of a database step, shown until a later step succeeds.
    std::optional<ProjectChange> project_change;
    std::uint64_t project_tickets = 0;
    std::optional<std::string> database_error;
    // Steps asked for by the last writes, handed to the database worker by the event handler.
    std::vector<DatabaseStep> database_steps;
    // New jobs whose rollback files are being read, in the order they were added.
    std::vector<HistoryCheck> history_checks;
    // Background runs asked for by the last writes, started by the event handler.
    std::vector<JobRun> job_runs;
    // Finished rollbacks whose undone jobs are to be read, started by the event handler.
    std::vector<UndoneJobsCheck> undone_checks;

    // A background run for the event handler to start once the writes are over.
    void ask_job_run(JobRun run) { job_runs.push_back(run); }

    Job* find_job(JobId id);
    const Job* find_job(JobId id) const;
    const Job* selected_job() const;
};

// "Default" for the default project (absent or "_default"), otherwise the name itself.
std::string project_label(const std::optional<std::string>& name);

inline constexpr std::string_view kDefaultProject = "_default";

// The current project's stored name: "_default" when none is current.
std::string project_name(const AppState& state);

// What the header says about the project database: its settings loading, or the last
// failure; nothing when all is well.
std::optional<std::string> project_status(const AppState& state);

// True when the loaded history is the one of the project in use ("_default" when none).
bool history_of_current_project(const AppState& state);


}  // namespace vesk
