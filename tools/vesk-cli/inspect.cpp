// vesk-cli inspect FILE...: each file's header metadata and track as one JSON line.
#include "core/mxf/parser.h"
#include "tools/vesk-cli/command.h"
#include "tools/vesk-cli/json_output.h"

namespace vesk::cli {

namespace {

int run_inspect(const std::vector<std::string>& args) {
    if (args.empty()) return usage_error("inspect", "no file given");
    bool any_failed = false;
    for (const auto& arg : args) {
        const std::filesystem::path path(arg);
        auto file = extract_metadata_native(path);
        if (file) {
            print_json_line(mxf_file_json(*file));
        } else {
            print_json_line(failure_json(path, file.error().display()));
            any_failed = true;
        }
    }
    return any_failed ? 1 : 0;
}

const Registration registration{"inspect", "FILE...", run_inspect};

}  // namespace

}  // namespace vesk::cli
