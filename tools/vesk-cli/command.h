#pragma once
// vesk-cli subcommands register themselves here, one file per command:
//
//   static const vesk::cli::Registration reg{"inspect", "FILE...", run_inspect};
//
// Exit statuses: 0 success, 1 the work failed (a file, a conflict), 2 bad arguments.
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace vesk::cli {

using CommandFn = std::function<int(const std::vector<std::string>& args)>;

struct Command {
    std::string usage;  // argument synopsis shown in the usage message
    CommandFn run;
};

std::map<std::string, Command>& commands();

struct Registration {
    Registration(const std::string& name, const std::string& usage, CommandFn run) {
        commands()[name] = Command{usage, std::move(run)};
    }
};

// Prints "usage: vesk-cli NAME USAGE" (and why, when given) on stderr; returns 2.
int usage_error(const std::string& name, const std::string& why = {});

}  // namespace vesk::cli
