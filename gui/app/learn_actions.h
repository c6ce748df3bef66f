#pragma once
// The actions of the header's Learn button and of the learn dialog's controls.
#include "gui/app/app_actions.h"

namespace vesk {

void register_learn_actions(AppActions& table);

}  // namespace vesk
