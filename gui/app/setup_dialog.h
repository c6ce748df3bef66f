#pragma once
// The offer that follows the creation of a new project: set up the naming-convention wizard,
// the audio labels, both (the wizard first, the labels when it has finished) or neither.
//
// Every operation works on the state directly and does nothing while the dialog is closed
// (except the offer). The actions wrap each in one state write.
#include <string>

#include "gui/app/job.h"

namespace vesk {

struct AppState;

struct SetupDialog {
    std::string project;  // the new project's name
    JobId job = 0;        // the job whose analysis the follow-up dialogs use
    bool wizard = true;   // "Set up Metadata Wizard"
    bool learn = false;   // "Set up Audio Labels"

    bool operator==(const SetupDialog&) const = default;
};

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
