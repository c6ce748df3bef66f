#pragma once
// The naming settings of the plan and rename commands, and the plan computation they share.
//
// `build_cli_plan` analyses the folders, groups the files (kGroupingThresholdMbps) and builds and
// checks the plan with the window's own plan builder (build_checked_plan), with no per-package
// '/' choices. A command that renames
// parses its arguments with parse_plan_arguments (adding its own options through
// `extra_option`), calls build_cli_plan and executes `plan` only when `conflicts` is empty:
//
//   auto request = parse_plan_arguments(args, [&](const auto& args, std::size_t& i) {
//       if (args[i] != "--move") return false;
//       move = true;
//       return true;
//   });
//   if (!request && request.error().usage) return usage_error("rename", request.error().text);
//   if (!request) { print_json_line(Json{{"error", request.error().text}}); return 1; }
//   auto result = build_cli_plan(*request);
//   if (!result) { print_json_line(Json{{"error", result.error()}}); return 1; }
//
// Options (defaults are the application's fresh settings):
//   --mode package_name|variables   --pattern TEXT   --prefix TEXT
//   --slash-mode combine|left|right --slash-separator TEXT   --no-res-marker
//   --dest DIR (copy/move into DIR instead of renaming in place)
//   --convention JSON   --audio-labels JSON   --audio-camera-keys JSON   --use-audio-labels
// A mode or slash mode that names none is not a usage error but a naming error, with the text
// the application shows for it ("Invalid naming pattern: Invalid naming mode: Variables").
#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/analysis/analysis.h"
#include "core/analysis/file_group.h"
#include "core/naming/naming_settings.h"
#include "core/naming/plan_item.h"
#include "tools/vesk-cli/json_output.h"

namespace vesk::cli {

struct PlanRequest {
    NamingSettings settings;  // the application's fresh settings, changed by the options
    std::optional<std::filesystem::path> destination;  // with --dest, which clears settings.in_place
    std::vector<std::filesystem::path> folders;
};

struct PlanArgumentError {
    bool usage = true;  // a usage error; otherwise a naming error's display text
    std::string text;
};

// Consumes args[i] (and its value, advancing i to it) when it is an option of the caller's own;
// returns false when it is not.
using ExtraOption = std::function<bool(const std::vector<std::string>& args, std::size_t& i)>;

// Options first or mixed with folders; "--" ends the options. The error text says what is
// wrong (unknown option, missing value, unreadable JSON, no folder, a mode that names none).
std::expected<PlanRequest, PlanArgumentError> parse_plan_arguments(const std::vector<std::string>& args,
                                                                   const ExtraOption& extra_option = {});

struct CliPlan {
    // The files whose headers could not be read, with their texts; the files read live on as
    // the records of the groups and the plan (one record each, shared, never copied).
    std::vector<std::pair<std::filesystem::path, std::string>> failures;
    std::vector<FileGroup> groups;
    std::vector<PlanItem> plan;
    std::vector<std::string> conflicts;
};

// Analyses, groups, plans and checks, with the engine configuration the application builds
// from its settings. Fails with the display text of the first engine or plan error
// ("Invalid naming pattern: …"); per-file read failures are in `analysis.failures`.
std::expected<CliPlan, std::string> build_cli_plan(const PlanRequest& request);

// Prints {"format","plan":[{"source","target"}],"conflicts":[…]} and a newline to standard
// output, as it is written.
void print_plan(const CliPlan& plan);

}  // namespace vesk::cli
