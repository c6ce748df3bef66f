// vesk-cli history FOLDER: the folder's rename runs, oldest first, in the rollback file's shape
// ({"runs": [...]}). Exit status 1 with {"error": "<display text>"} when the history cannot be
// read.
#include "core/rollback/history_file.h"
#include "tools/vesk-cli/command.h"
#include "tools/vesk-cli/json_output.h"
#include "tools/vesk-cli/rollback_json.h"

namespace vesk::cli {

namespace {

int run_history(const std::vector<std::string>& args) {
    if (args.size() != 1 || args[0].starts_with("-")) return usage_error("history", "one folder expected");
    auto history = rollback::load_history(args[0]);
    if (!history) {
        Json error = json_document();
        error["error"] = history.error().display();
        print_json_line(error);
        return 1;
    }
    print_json_line(history_json(*history));
    return 0;
}

const Registration registration{
    "history", "FOLDER", run_history,
    "Prints the rename runs recorded in the folder's rollback file, oldest first:\n"
    "{\"format\", \"runs\": [{\"created_utc\", \"operation\", \"entries\"}]}.\n"
    "\n"
    "Exit status 1 when the history cannot be read ({\"format\", \"error\"})."};

}  // namespace

}  // namespace vesk::cli
