#pragma once
// The actions of the '/' dialog's option buttons, OK, Apply to All and Remember.
#include "gui/app/app_actions.h"

namespace vesk {

void register_slash_actions(AppActions& table);

}  // namespace vesk
