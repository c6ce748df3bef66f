#pragma once
// The naming settings of the plan and rename commands, and the plan computation they share.
//
// `build_cli_plan` analyses the folders, groups the files (kGroupingThresholdMbps) and builds and
// checks the plan with the window's own plan builder (build_checked_plan), with no per-package
// '/' choices. A command that renames parses its arguments with parse_plan_arguments (adding its
// own options that take a value), calls build_cli_plan and executes `plan` only when `conflicts`
// is empty:
//
//   auto request = parse_plan_arguments(args, {{"--operation", [&](const std::string& value) {
//       operation = value;
//       return std::optional<std::string>{};   // or the usage error's text
//   }}});
//   if (!request && request.error().usage) return usage_error("rename", request.error().text);
//   if (!request) { print_json_line(Json{{"error", request.error().text}}); return 1; }
//   auto result = build_cli_plan(*request);
//   if (!result) { print_json_line(Json{{"error", result.error()}}); return 1; }
//
// Options (defaults are the application's fresh settings), each "--option value" or
// "--option=value":
//   --mode package_name|variables   --pattern TEXT   --prefix TEXT
//   --slash-mode combine|left|right --slash-separator TEXT   --no-res-marker
//   --dest DIR (copy/move into DIR instead of renaming in place)
//   --convention JSON   --audio-labels JSON   --audio-camera-keys JSON   --use-audio-labels
// A value an option does not take (a mode or slash mode that names none, unreadable JSON) is a
// usage error, as an unknown option is: the script asked for something the tool has no word for.
#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/analysis/analysis.h"
#include "core/analysis/file_group.h"
#include "core/naming/conflict.h"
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

// An option of the caller's own that takes a value: its name ("--operation") and what to do
// with the value, which returns a usage error's text when the value is not one it takes.
struct ExtraOption {
    std::string name;
    std::function<std::optional<std::string>(const std::string& value)> apply;
};

// Options first or mixed with folders; "--" ends the options. The error text says what is
// wrong (unknown option, missing value, unreadable JSON, no folder, a mode that names none).
std::expected<PlanRequest, PlanArgumentError> parse_plan_arguments(const std::vector<std::string>& args,
                                                                   const std::vector<ExtraOption>& extra = {});

struct CliPlan {
    // The files whose headers could not be read, with their texts; the files read live on as
    // the records of the groups and the plan (one record each, shared, never copied).
    std::vector<std::pair<std::filesystem::path, std::string>> failures;
    std::vector<FileGroup> groups;
    std::vector<PlanItem> plan;
    std::vector<Conflict> conflicts;
};

// Analyses, groups, plans and checks, with the engine configuration the application builds
// from its settings. Fails with the display text of the first engine or plan error
// ("Invalid naming pattern: …"); per-file read failures are in `analysis.failures`.
std::expected<CliPlan, std::string> build_cli_plan(const PlanRequest& request);

// Prints {"format","plan":[{"source","target"}],"conflicts":[{"text","path"}]} and a newline
// to standard output, as it is written.
void print_plan(const CliPlan& plan);

}  // namespace vesk::cli
