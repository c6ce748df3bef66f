// vesk-cli: the headless front end of Vesk (inspect, regxml, analyze, plan, rename, history, undo).
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "tools/vesk-cli/command.h"

namespace vesk::cli {

// The map is built on the first call, so code that runs during static initialisation in any source
// file can use it before main, whatever the order. Being sorted by name, it also gives print_usage
// its order.
std::map<std::string, Command>& commands() {
    static std::map<std::string, Command> registry;
    return registry;
}

// Returns the exit status so that callers can write return usage_error(...). The usage line
// appears only for a registered name, as "help" can pass on an unknown one; an empty reason drops
// the first line.
int usage_error(const std::string& name, const std::string& why) {
    if (!why.empty()) std::fprintf(stderr, "vesk-cli %s: %s\n", name.c_str(), why.c_str());
    auto it = commands().find(name);
    if (it != commands().end())
        std::fprintf(stderr, "usage: vesk-cli %s %s\n", name.c_str(), it->second.usage.c_str());
    std::fprintf(stderr, "Try 'vesk-cli %s --help' for more information.\n", name.c_str());
    return exit_usage;
}

namespace {

// The stream is the caller's choice: standard output when help was asked for, standard error after
// a mistake.
void print_usage(std::FILE* out) {
    std::fprintf(out,
                 "usage: vesk-cli [--help] [--version] COMMAND [ARGS...]\n"
                 "\n"
                 "Reads, plans and renames Avid OP-Atom MXF media; prints JSON on standard output.\n"
                 "\n"
                 "commands:\n");
    for (const auto& [name, command] : commands())
        std::fprintf(out, "  %s %s\n", name.c_str(), command.usage.c_str());
    std::fprintf(out,
                 "\n"
                 "'vesk-cli COMMAND --help' describes one command.\n"
                 "Exit status: 0 success, 1 the work failed, 2 wrong usage.\n");
}

void print_command_help(const std::string& name, const Command& command) {
    std::printf("usage: vesk-cli %s %s\n", name.c_str(), command.usage.c_str());
    if (!command.help.empty()) std::printf("\n%s\n", command.help.c_str());
}

// -h or --help among the options, that is before a "--".
bool asks_for_help(const std::vector<std::string>& args) {
    // Without a "--" the search gives args.end() and all arguments are examined. In "inspect --
    // --help" the last argument is a file name and does not count.
    const auto end = std::find(args.begin(), args.end(), "--");
    return std::any_of(args.begin(), end, [](const std::string& a) { return a == "-h" || a == "--help"; });
}

}  // namespace

}  // namespace vesk::cli

// Handles the global options first, then looks up the command and hands it the remaining
// arguments; the command's return value becomes the exit status.
int main(int argc, char** argv) {
    using namespace vesk::cli;
    if (argc < 2) {
        print_usage(stderr);
        return exit_usage;
    }
    const std::string name = argv[1];
    if (name == "-h" || name == "--help" || name == "help") {
        // "help" with a name describes that command, while "help" alone falls through to the
        // general usage.
        if (name == "help" && argc > 2) {
            auto it = commands().find(argv[2]);
            if (it == commands().end()) return usage_error(argv[2], "unknown command");
            print_command_help(it->first, it->second);
            return exit_success;
        }
        print_usage(stdout);
        return exit_success;
    }
    if (name == "--version") {
        std::printf("vesk-cli %s\n", VESK_VERSION);
        return exit_success;
    }
    auto it = commands().find(name);
    if (it == commands().end()) {
        std::fprintf(stderr, "vesk-cli: unknown command '%s'\n", name.c_str());
        print_usage(stderr);
        return exit_usage;
    }
    // argc is at least 2 here, so the range is valid and merely empty when the command has no
    // arguments.
    std::vector<std::string> args(argv + 2, argv + argc);
    // Tested before the command runs, so help is shown even when the other arguments are wrong.
    if (asks_for_help(args)) {
        print_command_help(it->first, it->second);
        return exit_success;
    }
    // An exception that escapes a command is reported with the command's name and ends in the
    // failure status instead of terminating the program.
    try {
        return it->second.run(args);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "vesk-cli %s: %s\n", name.c_str(), e.what());
        return exit_failure;
    }
}
