#pragma once
// The offer that follows the creation of a new project: set up the naming-convention wizard,
// the audio labels, both (the wizard first, the labels when it has finished) or neither.
//
// Every operation works on the state directly and does nothing while the dialog is closed
// (except the offer). The actions wrap each in one state write.
#include <string>

#include "gui/state/job.h"
#include "gui/state/setup_dialog.h"

namespace vesk {

struct AppState;

// Opens the dialog for the new project on the selected job when it is analysed, else on the
// first analysed job in list order; without an analysed job nothing opens.
void offer_setup_dialog(AppState& state, std::string project);

void setup_set_wizard(AppState& state, bool value);
void setup_set_learn(AppState& state, bool value);
// Closes the dialog.
void setup_skip(AppState& state);
// Closes the dialog and opens what was ticked: the wizard (continuing with the learn dialog
// when both were ticked), else the learn dialog for the dialog's job.
void setup_continue(AppState& state);

}  // namespace vesk
