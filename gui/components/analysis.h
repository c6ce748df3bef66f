#pragma once
// The Analysis column: the selected job's settings, proposed names and Process button.
#include <optional>
#include <string_view>

#include "gui/state/app_state.h"
#include "gui/state/view_local.h"
#include "gui/state/view_records.h"
#include "gui/components/rename_list.h"
#include "gui/ui/node.h"

namespace vesk::components {

// Why Process is disabled (first matching reason), or nothing when it may run. view is the
// selected job's plan view, nullptr when there is none.
std::optional<std::string_view> process_disabled_reason(const AppState& state, const PlanView* view);

// The column for a given plan view (nullptr: none) and rename-list viewport, for tests and
// benchmarks; without a viewport, the list's first screenful.
ui::Node analysis_column(const AppState& state, const PlanView* view, const AnalysisViewport& viewport);
ui::Node analysis_column(const AppState& state, const PlanView* view);
// The column as the window shows it, from the Analysis column's plan memo.
ui::Node analysis_column(const AppState& state, const AnalysisViewport& viewport = {});

}  // namespace vesk::components
