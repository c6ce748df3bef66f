/*
 * Turns a job's state into its chip by visiting the variant with one overload per alternative, so
 * a state added without an overload does not compile.
 */
#include "gui/state/job_state.h"

#include <fmt/format.h>

namespace vesk {

namespace {

struct ChipOf {
    Chip operator()(const JobState::Analyzing& s) const {
        return {"analyzing", fmt::format("Analyzing {}/{}", s.done, s.total)};
    }
    Chip operator()(const JobState::Ready&) const { return {"ready", "Ready"}; }
    // `copying` is left out, so progress inside one large file does not change the label.
    Chip operator()(const JobState::Processing& s) const {
        return {"processing", fmt::format("Processing {}/{}", s.done, s.total)};
    }
    Chip operator()(const JobState::Done&) const { return {"done", "Done"}; }
    Chip operator()(const JobState::RolledBack&) const { return {"rolledback", "Rolled back"}; }
    // Waiting for the user's rollback decision looks like work in progress, hence "analyzing".
    Chip operator()(const JobState::RollbackFound&) const { return {"analyzing", "Rollback file found"}; }
    Chip operator()(const JobState::Failed&) const { return {"failed", "Failed"}; }
};

}  // namespace

// The css_class views point at string literals, so a chip may outlive the state.
Chip JobState::chip() const { return std::visit(ChipOf{}, value); }

}  // namespace vesk
