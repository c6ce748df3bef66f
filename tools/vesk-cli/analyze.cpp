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

    Json out;
    Json files = Json::array();
    for (const auto& file : analysis.files) files.push_back(mxf_file_json(file));
    Json failures = Json::array();
    for (const auto& [path, error] : analysis.failures) failures.push_back(failure_json(path, error));
    const auto groups = group_files(analysis.files, threshold_mbps);
    Json group_list = Json::array();
    for (const auto& group : groups) group_list.push_back(group_json(group));
    Json gaps = Json::array();
    for (const auto& gap : missing_essences(groups, analysis.files)) gaps.push_back(gap_json(gap));

    out["files"] = std::move(files);
    out["failures"] = std::move(failures);
    out["groups"] = std::move(group_list);
    out["gaps"] = std::move(gaps);
    print_json_line(out);
    return 0;
}

const Registration registration{"analyze", "FOLDER...", run_analyze};

}  // namespace

}  // namespace vesk::cli
