// vesk-cli inspect [--files-from LIST] [-0] [FILE...]: each file's header metadata and track as
// one JSON line, in the order given. LIST holds one path per line (NUL-separated with -0), "-"
// being standard input; a FILE of "-" reads such a list from standard input too, so that
// `find … | vesk-cli inspect -` works. After "--" every argument is a file, "-" included.
// Exit status 1 when any file (or a list) could not be read, 2 for wrong usage.
#include <sys/types.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <expected>
#include <variant>

#include "core/mxf/parser.h"
#include "tools/vesk-cli/command.h"
#include "tools/vesk-cli/json_output.h"
#include "tools/vesk-cli/option_arguments.h"

namespace vesk::cli {

namespace {

struct FileArgument {
    std::filesystem::path path;
};
struct ListArgument {
    std::filesystem::path list;  // "-": standard input
};
using Source = std::variant<FileArgument, ListArgument>;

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
    void inspect(const std::filesystem::path& path) {
        line_.clear();
        JsonWriter w(line_);
        auto file = extract_metadata_native(path);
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

    // Each entry of the list as it arrives, so a long `find` streams through.
    void inspect_list(const std::filesystem::path& list, char separator) {
        const bool from_stdin = list == "-";
        std::FILE* in = from_stdin ? stdin : std::fopen(list.c_str(), "rb");
        if (!in) {
            report_list_error(list, errno);
            return;
        }
        char* entry = nullptr;
        std::size_t capacity = 0;
        for (ssize_t length; (length = ::getdelim(&entry, &capacity, separator, in)) != -1;) {
            if (length > 0 && entry[length - 1] == separator) --length;
            if (length > 0) inspect(std::string(entry, static_cast<std::size_t>(length)));
        }
        const int read_error = std::ferror(in) ? errno : 0;
        std::free(entry);
        if (!from_stdin) std::fclose(in);
        if (read_error) report_list_error(list, read_error);
    }

    bool any_failed() const { return any_failed_; }

private:
    void report_list_error(const std::filesystem::path& list, int error) {
        line_.clear();
        JsonWriter w(line_);
        begin_document(w);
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
    for (const auto& source : request->sources) {
        if (const auto* file = std::get_if<FileArgument>(&source))
            inspector.inspect(file->path);
        else
            inspector.inspect_list(std::get<ListArgument>(source).list, request->separator);
    }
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
