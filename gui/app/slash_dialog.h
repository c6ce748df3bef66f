#pragma once
// The '/' dialog: a package name holding '/' cannot become a file name as it is, so the user
// picks per name whether to take its left part, its right part or both combined, with a preview
// of the resulting file name for each. Choices land in the job's slash_choices, which the plan
// applies per package; Remember also makes the choice the show's default.
//
// The dialog works on raw package names (before any '/' rule). Every operation is a no-op while
// the dialog is closed; the actions wrap each in one state write.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/analysis/file_group.h"

#include "core/mxf/mxf_file.h"
#include "gui/state/job.h"
#include "gui/state/settings.h"
#include "core/naming/slash_choice.h"
#include "gui/state/slash_dialog.h"

namespace vesk {

struct AppState;

// The distinct raw package names holding '/', in file order.
std::vector<std::string> slash_package_names(const std::vector<MxfFile>& files);

// The dialog for the first of `names` (which must not be empty), the rest queued. It starts on
// the previous choice when there is one, else on the settings' '/' rule.
SlashDialog make_slash_dialog(JobId job, const std::vector<FileGroup>& groups, const Settings& settings,
                              std::vector<std::string> names, std::optional<SlashChoice> previous);
// The same from files not yet grouped.
SlashDialog make_slash_dialog(JobId job, const std::vector<MxfFile>& files, const Settings& settings,
                              std::vector<std::string> names, std::optional<SlashChoice> previous);

// The file name the first file of the package `name` gets with the '/' mode; empty when no file
// carries that package name, the name itself when no file name can be built.
std::string slash_preview(const std::vector<FileGroup>& groups, const Settings& settings, std::string_view name,
                          SlashMode mode);
std::string slash_preview(const std::vector<MxfFile>& files, const Settings& settings, std::string_view name,
                          SlashMode mode);

// An option button: takes its mode.
void slash_dialog_choose(AppState& state, SlashMode mode);
// OK: records the choice for this name and opens the next one on the same choice.
void slash_dialog_ok(AppState& state);
// Apply to All: records the choice for this name and every remaining one, and closes.
void slash_dialog_apply_all(AppState& state);
// Remember: as Apply to All, and the choice becomes the show's remembered default.
void slash_dialog_remember(AppState& state);

// The analysis rule: the names to decide, collected only in the "package_name" mode, before the
// analysis is stored.
std::vector<std::string> slash_names_for_analysis(const Settings& settings, const std::vector<MxfFile>& files);
// Opens the dialog on those names, replacing an open one, unless the list is empty or the show
// already remembers its choice.
void open_slash_after_analysis(AppState& state, JobId job, std::vector<std::string> names);

}  // namespace vesk
