#pragma once
// The table the page's action names are registered in; each screen registers its own.
#include "gui/app/action_table.h"
#include "gui/app/app_context.h"

namespace vesk {

using AppActions = ActionTable<AppContext>;

}  // namespace vesk
