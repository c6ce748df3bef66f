#pragma once
// The actions of the setup, incomplete-packages and variables-help dialogs.
#include "gui/app/app_actions.h"

namespace vesk {

void register_shell_dialog_actions(AppActions& table);

}  // namespace vesk
