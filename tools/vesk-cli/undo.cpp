// vesk-cli undo FOLDER --to N: undoes the folder's runs back to rename point N (0 is the oldest
// run); vesk-cli undo --file PATH: undoes every run recorded in that one rollback file. Prints
// the outcome of every attempted file as [{"original_path","new_path","status","error"}];
// exit status 1 when any file could not be undone, or ({"error": "<display text>"}) when the
// history could not be locked, read or written, the point is not one of its runs, or nothing
// from that point on was left to undo.
#include <charconv>
#include <optional>

#include "core/rollback/history_file.h"
#include "core/rollback/undo.h"
#include "tools/vesk-cli/command.h"
#include "tools/vesk-cli/json_output.h"
#include "tools/vesk-cli/option_arguments.h"
#include "tools/vesk-cli/rollback_json.h"

namespace vesk::cli {

namespace {

std::optional<std::size_t> parse_point(const std::string& text) {
    std::size_t value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc{} || end != text.data() + text.size() || text.empty()) return std::nullopt;
    return value;
}

int run_undo(const std::vector<std::string>& args) {
    std::optional<std::string> folder, file;
    std::optional<std::size_t> point;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        const std::string option = split_option(arg).name;
        if (option == "--to" || option == "--file") {
            auto value = option_value(args, i);
            if (!value) return usage_error("undo", value.error());
            if (option == "--file") {
                file = *value;
            } else if (!(point = parse_point(*value))) {
                return usage_error("undo", "--to: not a run number: " + *value);
            }
        } else if (arg.starts_with("-") || folder) {
            return usage_error("undo", "unexpected argument " + arg);
        } else {
            folder = arg;
        }
    }
    if (file.has_value() == (folder.has_value() || point.has_value()) || (folder.has_value() != point.has_value()))
        return usage_error("undo", "give either FOLDER --to N or --file PATH");

    auto outcomes = file ? rollback::execute(*file) : rollback::execute_from(*folder, *point);
    auto print_error = [](const std::string& text) {
        Json error = json_document();
        error["error"] = text;
        print_json_line(error);
        return 1;
    };
    if (!outcomes) return print_error(outcomes.error().display());
    // An empty list would read as success although nothing went back.
    if (outcomes->empty())
        return print_error(rollback::nothing_to_undo_text(
            file ? rollback::journal_path(*file) : rollback::journal_path(*folder) / rollback::history_file_name,
            point.value_or(0)));
    print_json_line(outcomes_json(*outcomes));
    for (const auto& outcome : *outcomes)
        if (!outcome.outcome) return 1;
    return 0;
}

const Registration registration{
    "undo", "FOLDER --to N | --file PATH", run_undo,
    "Undoes the folder's runs back to rename point N (0 is the oldest run), or every run\n"
    "recorded in one rollback file. Prints {\"format\", \"outcomes\": [{\"original_path\",\n"
    "\"new_path\", \"status\", \"error\"}]}, one outcome per file attempted.\n"
    "\n"
    "Exit status 1 when any file could not be undone, or ({\"format\", \"error\"}) when the\n"
    "history could not be locked, read or written, N is not one of its runs, or nothing from\n"
    "that point on was left to undo."};

}  // namespace

}  // namespace vesk::cli
