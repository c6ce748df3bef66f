// A run that has to wait for another one on the same folder plans the folder as that one left
// it, not as it was before: the journal records no failures for files the other run renamed.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <chrono>
#include <nlohmann/json.hpp>
#include <thread>

#include "tests/support/test_support.h"

extern char** environ;

namespace vesk::test {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

pid_t start_slow_rename(const fs::path& folder, int delay_ms) {
    std::string cli = cli_path().string(), command = "rename", where = folder.string();
    char* argv[] = {cli.data(), command.data(), where.data(), nullptr};
    std::vector<std::string> env_text;
    for (char** e = environ; *e; ++e) env_text.emplace_back(*e);
    env_text.push_back("VESK_TEST_FILE_DELAY_MS=" + std::to_string(delay_ms));
    std::vector<char*> env;
    for (auto& e : env_text) env.push_back(e.data());
    env.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv, env.data()) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

TEST(CliRenameLock, ARunThatWaitedForTheLockPlansTheFolderAgain) {
    TempDir dir;
    const fs::path folder = dir / "card";
    fs::copy(fixtures_dir() / "two", folder, fs::copy_options::recursive);

    const pid_t first = start_slow_rename(folder, 300);
    ASSERT_GT(first, 0);
    // The first run holds the lock once it has journalled its run.
    for (int i = 0; i < 500 && !fs::exists(folder / "rollback.vesk"); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_TRUE(fs::exists(folder / "rollback.vesk"));

    auto second = run_command({cli_path().string(), "rename", folder.string()});
    int status = 0;
    ::waitpid(first, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    const json journal = json::parse(read_file(folder / "rollback.vesk"));
    for (const auto& run : journal["runs"])
        for (const auto& entry : run["entries"]) EXPECT_NE(entry["status"], "Failed") << entry.dump();
    // The second run planned the names the first one left: each is already its own target.
    EXPECT_EQ(second.exit_status, 0) << second.out << second.err;
    const json report = json::parse(second.out);
    EXPECT_EQ(report["succeeded"].size(), 4u) << second.out;
    for (const auto& item : report["succeeded"]) EXPECT_EQ(item["source"], item["target"]);
}

}  // namespace
}  // namespace vesk::test
