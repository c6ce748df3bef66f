// vesk-cli: the headless front end of Vesk (inspect, regxml, analyze, plan, rename, history, undo).
#include <cstdio>
#include <string>
#include <vector>

#include "tools/vesk-cli/command.h"

namespace vesk::cli {

std::map<std::string, Command>& commands() {
    static std::map<std::string, Command> registry;
    return registry;
}

int usage_error(const std::string& name, const std::string& why) {
    if (!why.empty()) std::fprintf(stderr, "vesk-cli %s: %s\n", name.c_str(), why.c_str());
    auto it = commands().find(name);
    if (it != commands().end())
        std::fprintf(stderr, "usage: vesk-cli %s %s\n", name.c_str(), it->second.usage.c_str());
    return 2;
}

static int print_usage() {
    std::fprintf(stderr, "usage: vesk-cli COMMAND [ARGS...]\n\ncommands:\n");
    for (const auto& [name, command] : commands())
        std::fprintf(stderr, "  %s %s\n", name.c_str(), command.usage.c_str());
    return 2;
}

}  // namespace vesk::cli

int main(int argc, char** argv) {
    using namespace vesk::cli;
    if (argc < 2) return print_usage();
    std::string name = argv[1];
    if (name == "-h" || name == "--help" || name == "help") {
        print_usage();
        return 0;
    }
    auto it = commands().find(name);
    if (it == commands().end()) {
        std::fprintf(stderr, "vesk-cli: unknown command '%s'\n", name.c_str());
        return print_usage();
    }
    std::vector<std::string> args(argv + 2, argv + argc);
    try {
        return it->second.run(args);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "vesk-cli %s: %s\n", name.c_str(), e.what());
        return 1;
    }
}
