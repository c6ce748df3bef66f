#pragma once
// The slash dialog's state, as AppState holds it while the dialog is open; what the
// dialog does is gui/app/slash_dialog.h.
#include <optional>
#include <string>
#include <string_view>
#include <vector>
#include "core/analysis/file_group.h"
#include "core/mxf/mxf_file.h"
#include "gui/state/job.h"
#include "gui/state/settings.h"
#include "core/naming/slash_choice.h"

namespace vesk {

struct SlashDialog {
    std::string name;                // the raw package name being decided
    std::vector<std::string> names;  // the raw names still to come, in order
    SlashChoice choice;              // the option selected now
    std::string left_preview;
    std::string right_preview;
    std::string combine_preview;
    JobId job = 0;

    bool operator==(const SlashDialog&) const = default;
};

}  // namespace vesk
