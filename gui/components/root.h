#pragma once
// The root view: header, the three columns, the modal layer and the footer, each a region the
// page morphs on its own.
#include <vector>

#include "gui/state/app_state.h"
#include "gui/state/view_local.h"
#include "gui/ui/node.h"
#include "gui/ui/regions.h"

namespace vesk::components {

ui::Node footer_view(const AppState& state);

// Every region, rendered, in document order; without view state, as a fresh page shows it.
std::vector<ui::Region> render_regions(const AppState& state);
std::vector<ui::Region> render_regions(const AppState& state, const ViewLocal& view);

// The mount element holding the layout, from already rendered regions.
std::string root_html(const std::vector<ui::Region>& regions);

}  // namespace vesk::components
