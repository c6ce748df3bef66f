#pragma once
// A plan view computed once per change of what it is made of: the job, its analysis, its slash
// choices, whether its state asks for the conflict check (only Ready does), and the settings.
// Asking again with the same inputs reuses it; a change of the settings alone writes the new
// names into the rows the analysis gave instead of making every row again. The preview worker
// keeps one; tests and benchmarks keep their own.
//
//   const PlanView* view = memo.view(state);   // nullptr: nothing to show
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <utility>

#include "gui/state/app_state.h"
#include "gui/state/job_preview.h"
#include "gui/app/plan_view.h"
#include "gui/state/view_records.h"

namespace vesk {

class PlanMemo {
public:
    // The selected job's plan view; nullptr when no job is selected, the id names no job or the
    // job has no analysis yet. Valid until the next call.
    const PlanView* view(const AppState& state);
    // The view of one job's analysis (grouped as `grouped`) for the inputs `key`.
    const PlanView& view(std::uint64_t job, const PreviewKey& key, const Analysis& analysis,
                         std::shared_ptr<const GroupedAnalysis> grouped);

    // The folder listings the conflict check keeps are read again at the next check (the disk
    // was found to have changed under them).
    void forget_disk() {
        listings_ = FolderListings();
        destination_checked_.reset();
        inputs_.reset();
    }

    // How many times the view was computed (for tests and benchmarks).
    unsigned long computations() const { return computations_; }

private:
    struct Inputs {
        std::uint64_t job = 0;
        PreviewKey key;

        bool operator==(const Inputs&) const = default;
    };

    std::optional<Inputs> inputs_;
    // The groups of the analysis of grouped_for (job, analysis version), and what the view
    // keeps of it between changes of the settings: its rows (unless the last plan failed) and
    // the conflict check's folder listings.
    std::optional<std::pair<std::uint64_t, std::uint64_t>> grouped_for_;
    std::shared_ptr<const GroupedAnalysis> grouped_;
    bool rows_made_ = false;
    FolderListings listings_;
    // The destination (none in place) and analysis whose writability was last asked, and its answer.
    std::optional<std::pair<std::optional<std::filesystem::path>, std::pair<std::uint64_t, std::uint64_t>>>
        destination_checked_;
    std::optional<std::string> destination_unwritable_;
    PlanView view_;
    unsigned long computations_ = 0;
};

}  // namespace vesk
