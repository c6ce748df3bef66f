// vesk-cli regxml FILE: the RegXML document of one file's header metadata.
#include <cstdio>

#include "core/mxf/parser.h"
#include "tools/vesk-cli/command.h"
#include "tools/vesk-cli/standard_output.h"

namespace vesk::cli {

namespace {

int run_regxml(const std::vector<std::string>& args) {
    // No options are parsed here, so whatever single argument arrives is used as the file name,
    // even one that begins with a dash.
    if (args.size() != 1) return usage_error("regxml", args.empty() ? "no file given" : "one file only");
    auto xml = header_regxml(args.front());
    if (!xml) {
        std::fprintf(stderr, "%s\n", xml.error().display().c_str());
        return 1;
    }
    write_out(*xml);
    // The emptiness test must come first, as back() needs at least one character. A document that
    // already ends in a newline gets no second one.
    if (!xml->empty() && xml->back() != '\n') write_out("\n");
    return 0;
}

const Registration registration{
    "regxml", "FILE", run_regxml,
    "Prints the RegXML document (SMPTE ST 2001-1) of the file's header metadata.\n"
    "\n"
    "Exit status 1 when the file or its header cannot be read (the error on standard error)."};

}  // namespace

}  // namespace vesk::cli
