#pragma once
// The setup dialog's state, as AppState holds it while the dialog is open; what the
// dialog does is gui/app/setup_dialog.h.
#include <string>
#include "gui/state/job.h"

namespace vesk {

struct SetupDialog {
    std::string project;  // the new project's name
    JobId job = 0;        // the job whose analysis the follow-up dialogs use
    bool wizard = true;   // "Set up Metadata Wizard"
    bool learn = false;   // "Set up Audio Labels"

    bool operator==(const SetupDialog&) const = default;
};

}  // namespace vesk
