// vesk-cli inspect FILE...: each file's header metadata and track as one JSON line.
#include "core/mxf/parser.h"
#include "tools/vesk-cli/command.h"
#include "tools/vesk-cli/json_output.h"

namespace vesk::cli {

namespace {

int run_inspect(const std::vector<std::string>& args) {
    if (args.empty()) return usage_error("inspect", "no file given");
    bool any_failed = false;
    std::string line;
    for (const auto& arg : args) {
        const std::filesystem::path path(arg);
        line.clear();
        JsonWriter w(line);
        auto file = extract_metadata_native(path);
        if (file) {
            write_mxf_file(w, *file);
        } else {
            write_failure(w, path, file.error().display_beside(path));
            any_failed = true;
        }
        print_json_text(line);
    }
    return any_failed ? 1 : 0;
}

const Registration registration{"inspect", "FILE...", run_inspect};

}  // namespace

}  // namespace vesk::cli
