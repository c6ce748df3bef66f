#pragma once
// The actions of the header's project button and of the project dialog.
#include "gui/app/app_actions.h"

namespace vesk {

void register_project_actions(AppActions& table);

}  // namespace vesk
