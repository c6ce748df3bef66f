#pragma once
// What makes an overlay a dialog to assistive technology: its box is announced as a modal dialog
// named by its title, so a screen reader says which decision it is and keeps to it.
#include "gui/ui/node.h"

namespace vesk::components {

// The overlay (class "modal-overlay") with role="dialog", aria-modal and an aria-label taken
// from the box's first heading added to the box (its first child). Anything else comes back as
// it was.
ui::Node as_dialog(ui::Node overlay);

}  // namespace vesk::components
