// vesk-cli analyze FOLDER...: a job's analysis as one JSON object: the files read, the failures,
// the package groups and the incomplete packages. Exit status 1 when a folder does not exist or
// is not a folder ({"format", "error", "path"}, nothing analysed) or when any file failed (the
// document still lists everything).
#include "core/analysis/analysis.h"
#include "core/analysis/file_group.h"
#include "tools/vesk-cli/command.h"
#include "tools/vesk-cli/folder_arguments.h"
#include "tools/vesk-cli/json_output.h"

namespace vesk::cli {

namespace {

// Every caller in the application classifies with this threshold (megabits per second).
constexpr std::uint64_t threshold_mbps = 100;

int run_analyze(const std::vector<std::string>& args) {
    std::vector<std::filesystem::path> folders;
    bool options_ended = false;
    for (const auto& arg : args) {
        if (!options_ended && arg == "--") {
            options_ended = true;
        } else if (!options_ended && arg.starts_with("-")) {
            return usage_error("analyze", "unknown option " + arg);
        } else {
            folders.emplace_back(arg);
        }
    }
    if (folders.empty()) return usage_error("analyze", "no folder given");
    if (auto error = unusable_folder(folders)) {
        print_json_line(*error);
        return exit_failure;
    }
    Analysis analysis;
    {
        ProgressBar bar("reading headers");
        analysis = analyze(folders, [&](std::uint64_t done, std::uint64_t total) { bar.update(done, total); });
    }

    // One shared record per file: the groups, the gaps and the listing all read the same files.
    std::vector<FileRecord> files;
    files.reserve(analysis.files.size());
    for (auto& file : analysis.files) files.emplace_back(std::move(file));
    analysis.files = {};
    const auto groups = group_files(files, threshold_mbps);
    const auto gaps = missing_essences(groups, files);

    // Streamed rather than built as a tree: a job can hold thousands of files.
    std::string out;
    JsonWriter w(out);
    begin_document(w);
    w.key("files");
    w.begin_array();
    for (const auto& file : files) write_mxf_file(w, *file);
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
    return analysis.failures.empty() ? exit_success : exit_failure;
}

const Registration registration{
    "analyze", "FOLDER...", run_analyze,
    "Reads every MXF file under the folders and prints one JSON object: \"files\" (the files\n"
    "read), \"failures\" (the files that could not be, with the error), \"groups\" (the files\n"
    "of each package and resolution) and \"gaps\" (packages whose essence files are missing).\n"
    "\n"
    "Exit status 1 when a folder does not exist or is not a folder, or any file failed."};

}  // namespace

}  // namespace vesk::cli
