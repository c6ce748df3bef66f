#pragma once
// The one dispatch table from the page's action names to worker operations.
#include "gui/app/app_actions.h"

namespace vesk {

// Every action of the application; each screen's actions are registered in one place here.
AppActions app_actions();

// Folders dropped on (or chosen for) the drop zone: one job per folder, in order.
void add_jobs_for_folders(AppContext& context, const std::vector<std::filesystem::path>& folders);

}  // namespace vesk
