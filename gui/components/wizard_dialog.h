#pragma once
// The naming-convention wizard's modal: the angle step (which camera angles to look at) or the
// naming step (one sample name, a role button per segment, the preview).
#include <string_view>

#include "core/naming/name_convention.h"
#include "gui/state/app_state.h"
#include "gui/ui/node.h"

namespace vesk::components {

// The text on a segment's role button ("RX/EP" for Rx, otherwise the role's name).
std::string_view role_label(SegmentRole role);

// The wizard of the state; call only while it is open.
ui::Node wizard_dialog_view(const AppState& state);

}  // namespace vesk::components
