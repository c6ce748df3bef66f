// vesk-cli history FOLDER: the folder's rename runs, oldest first, in the rollback file's shape
// ({"runs": [...]}). Exit status 1 with {"error": "<display text>"} when the history cannot be
// read.
#include <cstdio>

#include "core/rollback/history_file.h"
#include "tools/vesk-cli/command.h"
#include "tools/vesk-cli/json_output.h"
#include "tools/vesk-cli/rollback_json.h"
#include "tools/vesk-cli/standard_output.h"

namespace vesk::cli {

namespace {

// A journal of a season holds hundreds of thousands of entries: it is read twice, run by run,
// first to know it is whole (an error must be the only output), then to print it, so memory
// holds one run at a time. The output is the same as of history_json on the whole history.
int run_history(const std::vector<std::string>& args) {
    if (args.size() != 1 || args[0].starts_with("-")) return usage_error("history", "one folder expected");
    const std::filesystem::path folder = args[0];
    auto checked = rollback::for_each_run(folder, [](RollbackRecord&&) -> Result<void> { return {}; });
    if (!checked) {
        Json error = json_document();
        error["error"] = checked.error().display();
        print_json_line(error);
        return 1;
    }
    std::string head = json_text(json_document());
    head.pop_back();  // the closing brace: the runs follow
    write_out(head + ",\"runs\":[");
    bool first = true;
    auto printed = rollback::for_each_run(folder, [&](RollbackRecord&& run) -> Result<void> {
        if (!first) write_out(",");
        first = false;
        const std::string text = json_text(run_json(run));
        write_out(text);
        return {};
    });
    write_out("]}\n");
    // The journal changed between the two readings (edited by hand: a run holds its lock).
    if (!printed) std::fprintf(stderr, "%s\n", printed.error().display().c_str());
    return printed ? 0 : 1;
}

const Registration registration{
    "history", "FOLDER", run_history,
    "Prints the rename runs recorded in the folder's rollback file, oldest first:\n"
    "{\"format\", \"runs\": [{\"created_utc\", \"operation\", \"entries\"}]}.\n"
    "\n"
    "Exit status 1 when the history cannot be read ({\"format\", \"error\"})."};

}  // namespace

}  // namespace vesk::cli
