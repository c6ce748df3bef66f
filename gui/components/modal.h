#pragma once
// The frame every dialog is drawn in: the overlay that dims the window, the box (class "modal"
// beside the dialog's own) and its title, which the modal layer names the dialog by.
//
//   return modal_overlay(modal_box("slash-modal", "'/' found in package name").add(body));
#include <string>
#include <string_view>

#include "gui/ui/node.h"

namespace vesk::components {

ui::Node modal_box(std::string_view kind, std::string title);
ui::Node modal_overlay(ui::Node box);
// The row of a dialog's buttons.
ui::Node modal_actions();

}  // namespace vesk::components
