// vesk-cli: the headless front end of Vesk (inspect, regxml, analyze, plan, rename, history, undo).
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "tools/vesk-cli/command.h"
#include "tools/vesk-cli/standard_output.h"

namespace vesk::cli {

// The map is created on the first call, so code that runs before main, such as the initialisers of
// other files, can already use it whatever order the files are initialised in. Its sorted keys
// also give usage_text its alphabetical list.
std::map<std::string, Command>& commands() {
    static std::map<std::string, Command> registry;
    return registry;
}

// Returns exit_usage so that a caller can report and leave in one statement. An empty `why` drops
// the first line, and a name that is not registered, as in "help nosuch", drops the usage line.
int usage_error(const std::string& name, const std::string& why) {
    if (!why.empty()) std::fprintf(stderr, "vesk-cli %s: %s\n", name.c_str(), why.c_str());
    auto it = commands().find(name);
    if (it != commands().end())
        std::fprintf(stderr, "usage: vesk-cli %s %s\n", name.c_str(), it->second.usage.c_str());
    std::fprintf(stderr, "Try 'vesk-cli %s --help' for more information.\n", name.c_str());
    return exit_usage;
}

namespace {

std::string usage_text() {
    std::string text =
        "usage: vesk-cli [--help] [--version] COMMAND [ARGS...]\n"
        "\n"
        "Reads, plans and renames Avid OP-Atom MXF media; prints JSON on standard output.\n"
        "\n"
        "commands:\n";
    for (const auto& [name, command] : commands()) text += "  " + name + " " + command.usage + "\n";
    text +=
        "\n"
        "'vesk-cli COMMAND --help' describes one command.\n"
        "Exit status: 0 success, 1 the work failed, 2 wrong usage.\n";
    return text;
}

void print_command_help(const std::string& name, const Command& command) {
    write_out("usage: vesk-cli " + name + " " + command.usage + "\n");
    if (!command.help.empty()) write_out("\n" + command.help + "\n");
}

// -h or --help among the options, that is before a "--".
bool asks_for_help(const std::vector<std::string>& args) {
    // Without a "--" the search covers all arguments. In "plan -- --help" it stops at once, so
    // "--help" stays an ordinary argument for the command.
    const auto end = std::find(args.begin(), args.end(), "--");
    return std::any_of(args.begin(), end, [](const std::string& a) { return a == "-h" || a == "--help"; });
}

int run(int argc, char** argv) {
    if (argc < 2) {
        std::fputs(usage_text().c_str(), stderr);
        return exit_usage;
    }
    const std::string name = argv[1];
    // These words count only as the first argument; after a command name they belong to that
    // command.
    if (name == "-h" || name == "--help" || name == "help") {
        if (name == "help" && argc > 2) {
            auto it = commands().find(argv[2]);
            if (it == commands().end()) return usage_error(argv[2], "unknown command");
            print_command_help(it->first, it->second);
            return exit_success;
        }
        write_out(usage_text());
        return exit_success;
    }
    if (name == "--version") {
        write_out(std::string("vesk-cli ") + VESK_VERSION + "\n");
        return exit_success;
    }
    auto it = commands().find(name);
    if (it == commands().end()) {
        std::fprintf(stderr, "vesk-cli: unknown command '%s'\n", name.c_str());
        std::fputs(usage_text().c_str(), stderr);
        return exit_usage;
    }
    // Drops the program and command names. With argc == 2 both pointers are equal and the vector
    // is empty.
    std::vector<std::string> args(argv + 2, argv + argc);
    // Help is answered before the command starts, so "rename --help" touches no file.
    if (asks_for_help(args)) {
        print_command_help(it->first, it->second);
        return exit_success;
    }
    // An exception derived from std::exception becomes a message and exit_failure instead of
    // ending the process.
    try {
        return it->second.run(args);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "vesk-cli %s: %s\n", name.c_str(), e.what());
        return exit_failure;
    }
}

}  // namespace

}  // namespace vesk::cli

int main(int argc, char** argv) {
    using namespace vesk::cli;
    // Each return of run passes through finish_output, whose result is the exit status.
    return finish_output(run(argc, argv));
}
