// vesk-cli inspect [--files-from LIST] [-0] [FILE...]: each file's header metadata and track as
// one JSON line, in the order given. LIST holds one path per line (NUL-separated with -0), "-"
// being standard input; a FILE of "-" reads such a list from standard input too, so that
// `find … | vesk-cli inspect -` works. After "--" every argument is a file, "-" included.
// Exit status 1 when any file (or a list) could not be read, 2 for wrong usage.
#include <fcntl.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <expected>
#include <variant>

#include "core/analysis/analysis.h"
#include "core/analysis/header_reads.h"
#include "core/mxf/parser.h"
#include "tools/vesk-cli/command.h"
#include "tools/vesk-cli/json_output.h"
#include "tools/vesk-cli/option_arguments.h"
#include "tools/vesk-cli/path_list.h"
#include "tools/vesk-cli/standard_output.h"

namespace vesk::cli {

namespace {

// A path to inspect as given, whether it came before or after "--".
struct FileArgument {
    std::filesystem::path path;
};
// Kept apart from FileArgument, so that a file really named "-" (given after "--") cannot be
// mistaken for standard input.
struct ListArgument {
    std::filesystem::path list;  // "-": standard input
};
using Source = std::variant<FileArgument, ListArgument>;

// The sources keep command line order, files and lists mixed, which fixes the order of the output
// lines. There is one separator for the whole request, so "-0" applies to every list, even one
// named before it.
struct InspectRequest {
    std::vector<Source> sources;
    char separator = '\n';
};

std::expected<InspectRequest, std::string> parse_inspect_arguments(const std::vector<std::string>& args) {
    InspectRequest request;
    bool options_ended = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (options_ended) {
            request.sources.push_back(FileArgument{arg});
        } else if (arg == "--") {
            options_ended = true;
        } else if (arg == "-0" || arg == "--null") {
            request.separator = '\0';
        } else if (split_option(arg).name == "--files-from") {
            auto list = option_value(args, i);
            if (!list) return std::unexpected(list.error());
            request.sources.push_back(ListArgument{*list});
        } else if (arg == "-") {
            request.sources.push_back(ListArgument{"-"});
        } else if (arg.starts_with("-")) {
            return std::unexpected("unknown option " + arg);
        } else {
            request.sources.push_back(FileArgument{arg});
        }
    }
    if (request.sources.empty()) return std::unexpected("no file given");
    return request;
}

class Inspector {
public:
    // The files' headers are read ahead on a few threads; each line is printed here, in the
    // order given, as soon as its file and every file before it are read.
    void inspect(const std::vector<std::filesystem::path>& paths) {
        read_headers_in_order(paths, default_analysis_readers(), ListedPaths::Unchecked,
                              [&](std::size_t k, Result<MxfFile>&& file) { print(paths[k], file); });
    }

    // Each entry of the list as it arrives, so a long `find` streams through; what has
    // arrived already is read in parallel.
    void inspect_list(const std::filesystem::path& list, char separator) {
        const bool from_stdin = list == "-";
        const int fd = from_stdin ? STDIN_FILENO : ::open(list.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            report_list_error(list, errno);
            return;
        }
        PathList entries(fd, separator);
        for (auto batch = entries.next_batch(kListBatch); !batch.empty(); batch = entries.next_batch(kListBatch)) {
            inspect(batch);
            // The next batch may have to wait for the list: what is done goes out first.
            flush_out();
        }
        const int read_error = entries.error();
        if (!from_stdin) ::close(fd);
        if (read_error) report_list_error(list, read_error);
    }

    bool any_failed() const { return any_failed_; }

private:
    // Entries of a list read together at most: enough to keep every reader busy, few enough
    // that the first lines of a long list come out at once.
    static constexpr std::size_t kListBatch = 1024;

    void print(const std::filesystem::path& path, const Result<MxfFile>& file) {
        line_.clear();
        JsonWriter w(line_);
        begin_document(w);
        if (file) {
            write_mxf_file_fields(w, *file);
        } else {
            write_failure_fields(w, path, file.error().display_beside(path));
            any_failed_ = true;
        }
        w.end_object();
        print_json_text(line_);
    }

    void report_list_error(const std::filesystem::path& list, int error) {
        line_.clear();
        JsonWriter w(line_);
        begin_document(w);
        // Standard input gets a real path name in the output, as "-" alone would read like a file
        // name.
        write_failure_fields(w, list == "-" ? std::filesystem::path("/dev/stdin") : list,
                             std::string("cannot read the list of files: ") + std::strerror(error));
        w.end_object();
        print_json_text(line_);
        any_failed_ = true;
    }

    std::string line_;
    bool any_failed_ = false;
};

int run_inspect(const std::vector<std::string>& args) {
    auto request = parse_inspect_arguments(args);
    if (!request) return usage_error("inspect", request.error());
    Inspector inspector;
    // The files named one after another are read together, up to the next list.
    std::vector<std::filesystem::path> files;
    for (const auto& source : request->sources) {
        if (const auto* file = std::get_if<FileArgument>(&source)) {
            files.push_back(file->path);
            continue;
        }
        inspector.inspect(files);
        files.clear();
        inspector.inspect_list(std::get<ListArgument>(source).list, request->separator);
    }
    inspector.inspect(files);
    return inspector.any_failed() ? 1 : 0;
}

const Registration registration{
    "inspect", "[--files-from LIST] [-0] [FILE...]", run_inspect,
    "Prints each file's header metadata and track as one JSON line.\n"
    "\n"
    "  --files-from LIST  read the paths from LIST, one per line (\"-\": standard input)\n"
    "  -0, --null         the paths in the lists end with a NUL byte (find -print0)\n"
    "  -                  as a FILE: read a list from standard input\n"
    "\n"
    "Exit status 1 when a file or a list could not be read."};

}  // namespace

}  // namespace vesk::cli
