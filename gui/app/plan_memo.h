#pragma once
// The Analysis column's plan view, computed once per change of what it is made of: the
// selected job, its analysis, its slash choices, whether its state asks for the conflict check
// (only Ready does), and the settings. Every render in between reuses it, so a burst of
// progress messages costs no plan computation at all.
//
//   const PlanView* view = analysis_plan_memo().view(state);   // nullptr: nothing to show
#include <cstddef>
#include <optional>

#include "gui/app/app_state.h"
#include "gui/app/view_records.h"

namespace vesk {

class PlanMemo {
public:
    // The selected job's plan view; nullptr when no job is selected, the id names no job or the
    // job has no analysis yet. Valid until the next call.
    const PlanView* view(const AppState& state);

    // How many times the view was computed (for tests and benchmarks).
    unsigned long computations() const { return computations_; }

private:
    struct Inputs {
        JobId job = 0;
        bool check = false;
        Settings settings;
        SlashChoices slash_choices;
        // Where the analysis lives: a new analysis always has new storage, so a change here is
        // a change of analysis. The same storage is confirmed against the copy below.
        const void* files_data = nullptr;
        std::size_t files_size = 0;
        const void* failures_data = nullptr;
        std::size_t failures_size = 0;
    };

    static Inputs inputs_of(const Job& job, const Settings& settings);
    bool same_analysis(const Inputs& now, const Analysis& analysis) const;

    std::optional<Inputs> inputs_;
    // The analysis the view was computed from, so storage that was freed and reused by a later
    // analysis is never taken for the old one.
    std::optional<Analysis> analysis_;
    PlanView view_;
    unsigned long computations_ = 0;
};

// The memo the Analysis column renders from (user-interface thread only).
PlanMemo& analysis_plan_memo();

}  // namespace vesk
