#pragma once
// The naming-convention wizard: learns a show's package-name layout from one of its own names.
// Each segment of the sample gets a guessed role the user corrects by clicking; OK stores the
// convention in the settings in force (and, when remembered, with the project). A job with
// several unreadable names is walked one name at a time; multi-camera material first asks which
// camera angles to look at.
//
// Every operation below works on the state directly and is a no-op while the wizard is closed
// (except the ones that open it). The actions wrap them in one state write each.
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
#include "gui/state/wizard_dialog.h"

namespace vesk {

struct AppState;

// The package name after the '/' rule of the settings; unchanged when no engine can be built
// from them. Every comparison of package names in the wizard and the slash dialog uses it.
std::string resolved_name(const Settings& settings, std::string_view package_name);

// The naming step for the first of `names` (which must not be empty); the rest stay queued.
// Roles come from the settings' convention when it fits the sample, otherwise they are guessed.
WizardDialog make_wizard_dialog(JobId job, const std::vector<FileGroup>& groups, const Settings& settings,
                                std::vector<std::string> names);
// The same from files not yet grouped.
WizardDialog make_wizard_dialog(JobId job, const std::vector<MxfFile>& files, const Settings& settings,
                                std::vector<std::string> names);

// The name the sample package's first file would get with these roles; empty when no package
// of the files resolves to the sample, the sample itself when no name can be built.
std::string wizard_preview(const std::vector<FileGroup>& groups, const Settings& settings, std::string_view sample,
                           const std::vector<WizardSegment>& segments);
std::string wizard_preview(const std::vector<MxfFile>& files, const Settings& settings, std::string_view sample,
                           const std::vector<WizardSegment>& segments);

// After OK or Skip: the next queued name, or closed. True when the wizard has closed.
bool advance_wizard(AppState& state, const WizardDialog& dialog);

// The header's Wizard button and the setup dialog: opens the wizard for the selected analysed
// job (else the first analysed one) on every distinct name with a delimiter, starting with the
// angle step when the job holds two or more camera angles. Replaces an open wizard; closes it
// when there is nothing to teach.
void open_wizard(AppState& state);

void wizard_cycle_role(AppState& state, std::size_t index);
void wizard_set_remember(AppState& state, bool value);
void wizard_toggle_angle(AppState& state, std::size_t index);
// Continue of the angle step: the naming step over the selected angles' names.
void wizard_confirm_selection(AppState& state);
// OK: applies the convention, saves it when remembered, moves on.
void wizard_dialog_ok(AppState& state);
// Skip, and Cancel of the angle step: moves on without applying anything.
void wizard_dialog_skip(AppState& state);

// After an analysis in the "variables" mode, while no wizard is open: opens it on the job's
// names that neither the default reading nor the learned convention understands.
void open_wizard_after_analysis(AppState& state, JobId job);

}  // namespace vesk
