// vesk-cli undo FOLDER --to N: undoes the folder's runs back to rename point N (0 is the oldest
// run); vesk-cli undo --file PATH: undoes every run recorded in that one rollback file. Prints
// the outcome of every file attempted, once per file, as [{"original_path","new_path","status",
// "error"}], and "notes" on how the journal was read when there are any; exit status 1 when any
// file could not be undone, or ({"error": "<display text>"}) when the history could not be
// locked, read or written, the point is not one of its runs, or nothing from that point on was
// left to undo (with the outcomes beside it when the journal could not be written after files
// went back). With --progress, progress goes to standard error as JSON lines
// {"done","total","comparing","bytes_compared","bytes_total"}.
#include <chrono>
#include <charconv>
#include <cstdio>
#include <optional>

#include "core/rollback/history_file.h"
#include "core/rollback/undo.h"
#include "tools/vesk-cli/command.h"
#include "tools/vesk-cli/json_output.h"
#include "tools/vesk-cli/option_arguments.h"
#include "tools/vesk-cli/rollback_json.h"
#include "tools/vesk-cli/standard_output.h"

namespace vesk::cli {

namespace {

std::optional<std::size_t> parse_point(const std::string& text) {
    std::size_t value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc{} || end != text.data() + text.size() || text.empty()) return std::nullopt;
    return value;
}

// Progress as JSON lines on standard error for scripts and front ends: at most every 100 ms, and
// always when a file is finished with the last one.
class ProgressLines {
public:
    void operator()(const rollback::UndoProgress& p) {
        const auto now = std::chrono::steady_clock::now();
        const bool last = !p.comparing && p.done == p.total;
        if (!last && printed_ && now - last_ < std::chrono::milliseconds(100)) return;
        last_ = now;
        printed_ = true;
        Json line;
        line["done"] = p.done;
        line["total"] = p.total;
        line["comparing"] = p.comparing;
        line["bytes_compared"] = p.bytes_compared;
        line["bytes_total"] = p.bytes_total;
        const std::string text = json_text(line);
        std::fprintf(stderr, "%s\n", text.c_str());
        std::fflush(stderr);
    }

private:
    bool printed_ = false;
    std::chrono::steady_clock::time_point last_{};
};

int run_undo(const std::vector<std::string>& args) {
    std::optional<std::string> folder, file;
    std::optional<std::size_t> point;
    bool progress_lines = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        const std::string option = split_option(arg).name;
        if (arg == "--progress") {
            progress_lines = true;
        } else if (option == "--to" || option == "--file") {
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

    std::vector<std::string> notes;
    ProgressBar bar("undoing");
    ProgressLines lines;
    // The outcomes go out as they come, so memory holds one run of a large journal, not all of
    // its files: the document is opened at the first outcome and closed at the end.
    std::size_t printed = 0;
    bool any_failed = false;
    rollback::UndoEvents events;
    events.note = [&](const std::string& note) { notes.push_back(note); };
    events.progress = [&](const rollback::UndoProgress& p) {
        if (progress_lines) lines(p);
        else if (!p.comparing) bar.update(p.done, p.total);
    };
    events.outcome = [&](rollback::UndoOutcome&& outcome) {
        bar.finish();
        std::string text = json_text(entry_json(outcome.entry));
        if (printed++ == 0) {
            std::string head = json_text(json_document());
            head.pop_back();  // its closing brace: the outcomes follow
            text = head + ",\"outcomes\":[" + text;
        } else {
            text.insert(0, ",");
        }
        write_out(text);
        any_failed = any_failed || !outcome.outcome;
    };
    auto undone = file ? rollback::execute(*file, events) : rollback::execute_from(*folder, *point, events);
    bar.finish();
    std::optional<std::string> error;
    if (!undone) error = undone.error().display();
    // An empty list would read as success although nothing went back.
    else if (printed == 0)
        error = rollback::nothing_to_undo_text(
            file ? rollback::journal_path(*file) : rollback::journal_path(*folder) / rollback::history_file_name,
            point.value_or(0));
    if (printed == 0) {
        Json document = json_document();
        document["error"] = *error;
        if (!notes.empty()) document["notes"] = notes;
        print_json_line(document);
        return 1;
    }
    // Files went back, and then the journal could not be written: both are said.
    std::string tail = "]";
    if (error) tail += ",\"error\":" + json_text(Json(*error));
    if (!notes.empty()) tail += ",\"notes\":" + json_text(Json(notes));
    tail += "}";
    print_json_text(tail);
    return any_failed || error ? 1 : 0;
}

const Registration registration{
    "undo", "FOLDER --to N | --file PATH [--progress]", run_undo,
    "Undoes the folder's runs back to rename point N (0 is the oldest run), or every run\n"
    "recorded in one rollback file. Prints {\"format\", \"outcomes\": [{\"original_path\",\n"
    "\"new_path\", \"status\", \"error\"}]}, one outcome per file attempted (a file that several\n"
    "runs renamed is listed once, from its earliest name to its latest), and \"notes\" when the\n"
    "rollback file was found in another folder than it records.\n"
    "\n"
    "--progress: progress on standard error, one JSON line at a time: {\"done\", \"total\",\n"
    "\"comparing\", \"bytes_compared\", \"bytes_total\"} (bytes of the copy being compared with\n"
    "its original before it is deleted).\n"
    "\n"
    "Exit status 1 when any file could not be undone, or ({\"format\", \"error\"}) when the\n"
    "history could not be locked, read or written, N is not one of its runs, or nothing from\n"
    "that point on was left to undo."};

}  // namespace

}  // namespace vesk::cli
