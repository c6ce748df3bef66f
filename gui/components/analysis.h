#pragma once
// The Analysis column: the selected job's settings, proposed names and Process button.
#include <optional>
#include <string_view>

#include "gui/app/app_state.h"
#include "gui/app/view_records.h"
#include "gui/ui/node.h"

namespace vesk::components {

// Why Process is disabled (first matching reason), or nothing when it may run. view is the
// selected job's plan view, nullptr when there is none.
std::optional<std::string_view> process_disabled_reason(const AppState& state, const PlanView* view);

// key: the card's id; its rows are key-0, key-1, …
ui::Node group_card(const GroupView& group, std::string_view key);

// The column for a given plan view (nullptr: none), for tests and benchmarks.
ui::Node analysis_column(const AppState& state, const PlanView* view);
// The column as the window shows it, from the Analysis column's plan memo.
ui::Node analysis_column(const AppState& state);

}  // namespace vesk::components
