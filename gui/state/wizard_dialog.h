#pragma once
// The wizard dialog's state, as AppState holds it while the dialog is open; what the
// dialog does is gui/app/wizard_dialog.h.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>
#include "core/mxf/mxf_file.h"
#include "core/naming/name_convention.h"
#include "core/analysis/file_group.h"
#include "gui/state/job.h"
#include "gui/state/settings.h"

namespace vesk {

struct WizardSegment {
    std::string text;  // copied from the sample
    SegmentRole role;

    bool operator==(const WizardSegment&) const = default;
};

struct WizardAngle {
    std::string label;               // the angle's letter: "A" for video track 1
    std::vector<std::string> names;  // distinct resolved package names, first-seen order
    bool selected = false;

    bool operator==(const WizardAngle&) const = default;
};

struct WizardDialog {
    std::string sample;              // empty during the angle step
    std::vector<std::string> names;  // still to come; during the angle step every candidate
    std::vector<WizardSegment> segments;
    std::string preview;             // the sample package's first file name; may be empty
    std::optional<std::vector<WizardAngle>> angles;  // present only during the angle step
    JobId job = 0;
    bool remember = true;    // "Remember for this show"
    bool then_learn = false;  // open the learn dialog once the wizard has finished

    bool in_angle_step() const { return angles.has_value(); }

    bool operator==(const WizardDialog&) const = default;
};

}  // namespace vesk
