#pragma once
// The Analysis column's plan view, computed once per change of what it is made of: the
// selected job, its analysis, its slash choices, whether its state asks for the conflict check
// (only Ready does), and the settings. Every render in between reuses it, so a burst of
// progress messages costs no plan computation at all.
//
//   const PlanView* view = analysis_plan_memo().view(state);   // nullptr: nothing to show
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>

#include "gui/app/app_state.h"
#include "gui/app/plan_view.h"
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
        std::uint64_t analysis_version = 0;  // a new analysis is a new version
        bool check = false;
        Settings settings;
        SlashChoices slash_choices;

        bool operator==(const Inputs&) const = default;
    };

    static Inputs inputs_of(const Job& job, const Settings& settings);

    std::optional<Inputs> inputs_;
    // The groups of the analysis of grouped_for (job, analysis version), and what the view
    // keeps of it between changes of the settings: its rows (unless the last plan failed) and
    // the conflict check's folder listings.
    std::optional<std::pair<JobId, std::uint64_t>> grouped_for_;
    std::shared_ptr<const GroupedAnalysis> grouped_;
    bool rows_made_ = false;
    FolderListings listings_;
    PlanView view_;
    unsigned long computations_ = 0;
};

// The memo the Analysis column renders from (user-interface thread only).
PlanMemo& analysis_plan_memo();

}  // namespace vesk
