// vesk-cli analyze FOLDER...: a job's analysis as one JSON object: the files read, the failures,
// the package groups and the incomplete packages.
#include "core/analysis/analysis.h"
#include "core/analysis/file_group.h"
#include "tools/vesk-cli/command.h"
#include "tools/vesk-cli/json_output.h"

namespace vesk::cli {

namespace {

// Every caller in the application classifies with this threshold (megabits per second).
constexpr std::uint64_t threshold_mbps = 100;

int run_analyze(const std::vector<std::string>& args) {
    if (args.empty()) return usage_error("analyze", "no folder given");
    const std::vector<std::filesystem::path> folders(args.begin(), args.end());
    Analysis analysis;
    {
        ProgressBar bar("reading headers");
        analysis = analyze(folders, [&](std::uint64_t done, std::uint64_t total) { bar.update(done, total); });
    }

    const auto groups = group_files(analysis.files, threshold_mbps);
    const auto gaps = missing_essences(groups, analysis.files);

    // Streamed rather than built as a tree: a job can hold thousands of files.
    std::string out;
    JsonWriter w(out);
    w.begin_object();
    w.key("files");
    w.begin_array();
    for (const auto& file : analysis.files) write_mxf_file(w, file);
    w.end_array();
    w.key("failures");
    w.begin_array();
    for (const auto& [path, error] : analysis.failures) write_failure(w, path, error);
    w.end_array();
    w.key("groups");
    w.begin_array();
    for (const auto& group : groups) write_group(w, group);
    w.end_array();
    w.key("gaps");
    w.begin_array();
    for (const auto& gap : gaps) write_gap(w, gap);
    w.end_array();
    w.end_object();
    print_json_text(out);
    return 0;
}

const Registration registration{"analyze", "FOLDER...", run_analyze};

}  // namespace

}  // namespace vesk::cli
