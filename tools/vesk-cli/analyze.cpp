// vesk-cli analyze FOLDER...: a job's analysis as one JSON object: the files read, the failures,
// the package groups and the incomplete packages. Exit status 1 when a folder does not exist or
// is not a folder ({"format", "error", "path"}, nothing analysed) or when any file failed (the
// document still lists everything).
#include <algorithm>
#include <cstdio>
#include <string>
#include <thread>
#include <tuple>
#include <type_traits>

#include "core/analysis/analysis.h"
#include "core/analysis/file_group.h"
#include "tools/vesk-cli/command.h"
#include "tools/vesk-cli/folder_arguments.h"
#include "tools/vesk-cli/json_output.h"
#include "tools/vesk-cli/standard_output.h"

namespace vesk::cli {

namespace {

// The process ends right after the document is printed: what it was made from is left for the
// exit to reclaim at once, rather than taken apart one string of 100,000 files at a time.
template <typename... Parts>
void leave_to_exit(Parts&&... parts) {
    static const auto* const kept = new std::tuple<std::decay_t<Parts>...>(std::move(parts)...);
    (void)kept;
}

// Part `part` of file_parts.size() of the files' entries, as a JSON array.
void write_files_part(const std::vector<FileRecord>& files, std::size_t part, std::vector<std::string>& file_parts) {
    const std::size_t count = file_parts.size();
    const std::size_t first = files.size() * part / count, end = files.size() * (part + 1) / count;
    std::string& out = file_parts[part];
    out.reserve((end - first) * 1024);
    JsonWriter w(out);
    w.begin_array();
    for (std::size_t i = first; i < end; ++i) write_mxf_file(w, *files[i]);
    w.end_array();
}

// The document: its start up to the files' array, the elements of every part in order, the rest.
void print_document(const std::string& head, const std::vector<std::string>& file_parts, const std::string& rest) {
    write_out(head);
    bool first = true;
    for (const auto& part : file_parts) {
        if (part.size() <= 2) continue;  // "[]"
        if (!first) write_out(",");
        write_out(std::string_view(part).substr(1, part.size() - 2));
        first = false;
    }
    print_json_text(rest);
}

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
    RecordAnalysis analysis;
    {
        ProgressBar bar("reading headers");
        analysis = analyze_records(folders, [&](std::uint64_t done, std::uint64_t total) { bar.update(done, total); });
    }

    // The files' entries, the largest part of the document, are written on other threads
    // while the groups are made.
    std::vector<std::string> file_parts(std::clamp<std::size_t>(analysis.files.size() / 4096, 1, 4));
    std::vector<FileGroup> groups;
    std::vector<EssenceGap> gaps;
    {
        std::vector<std::jthread> writers;
        for (std::size_t part = 0; part < file_parts.size(); ++part)
            writers.emplace_back([&, part] { write_files_part(analysis.files, part, file_parts); });
        groups = group_files(analysis.files, kGroupingThresholdMbps);
        gaps = missing_essences(groups, analysis.files);
    }

    // Streamed rather than built as a tree: a job can hold thousands of files.
    std::string out;
    JsonWriter w(out);
    begin_document(w);
    w.key("files");
    w.begin_array();
    const std::string head = out;  // the entries of the files go after this
    out.clear();
    out.reserve(groups.size() * 256 + analysis.files.size() * 128);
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
    print_document(head, file_parts, out);
    const int status = analysis.failures.empty() ? exit_success : exit_failure;
    leave_to_exit(std::move(analysis), std::move(groups), std::move(gaps));
    return status;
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
