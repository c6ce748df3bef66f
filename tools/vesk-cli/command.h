#pragma once
// vesk-cli subcommands register themselves here, one file per command:
//
//   static const vesk::cli::Registration reg{"inspect", "FILE...", run_inspect, "Prints …"};
//
// `vesk-cli NAME --help` (or -h, anywhere before "--") prints "usage: vesk-cli NAME USAGE" and
// the help text on standard output without running the command.
//
// Exit statuses scripts can rely on: 0 success, 1 the work failed (a file, a conflict, a folder
// or a rollback point that does not exist; the JSON says what), 2 wrong usage (on stderr).
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace vesk::cli {

using CommandFn = std::function<int(const std::vector<std::string>& args)>;

inline constexpr int exit_success = 0;
inline constexpr int exit_failure = 1;
inline constexpr int exit_usage = 2;

struct Command {
    std::string usage;  // argument synopsis shown in the usage message
    CommandFn run;
    std::string help;   // what the command does, its options, its exit statuses
};

std::map<std::string, Command>& commands();

struct Registration {
    Registration(const std::string& name, const std::string& usage, CommandFn run, std::string help = {}) {
        commands()[name] = Command{usage, std::move(run), std::move(help)};
    }
};

// Prints "usage: vesk-cli NAME USAGE" (and why, when given) on stderr; returns 2.
int usage_error(const std::string& name, const std::string& why = {});

}  // namespace vesk::cli
