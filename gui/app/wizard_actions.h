#pragma once
// The actions of the header's Wizard button and of the wizard's controls.
#include "gui/app/app_actions.h"

namespace vesk {

void register_wizard_actions(AppActions& table);

}  // namespace vesk
