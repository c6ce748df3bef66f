#pragma once
// The actions of the Processed column and of the rollback dialog.
#include "gui/app/app_actions.h"

namespace vesk {

void register_processed_actions(AppActions& table);

// The column's history trigger: loads the current project's history when the section is
// expanded and it is not loaded yet. Runs after every change the column could react to.
void processed_effects(AppContext& context);

}  // namespace vesk
