// A folder on a drive that offers no file locks: a run or an undo there would risk another
// run erasing its record, so it is refused before any file is touched, with a text that says
// so instead of a bare system error.
#include <gtest/gtest.h>

#include <cstdlib>
#include <nlohmann/json.hpp>

#include "tests/support/test_support.h"

namespace vesk::test {
namespace {

namespace fs = std::filesystem;

// vesk-cli with every file lock refused, as on such a drive.
CommandResult cli_without_locks(const std::vector<std::string>& args) {
    std::vector<std::string> argv{cli_path().string()};
    argv.insert(argv.end(), args.begin(), args.end());
    ::setenv("LD_PRELOAD", VESK_NO_FILE_LOCKS_LIBRARY, 1);
    auto result = run_command(argv);
    ::unsetenv("LD_PRELOAD");
    return result;
}

TEST(NoFileLocks, RunsAndUndosSayTheFolderCannotBeLockedAndTouchNothing) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "a preloaded library cannot come before the sanitizer's runtime";
#endif
    TempDir dir;
    const fs::path card = dir / "A001";
    fs::copy(fixtures_dir() / "card", card, fs::copy_options::recursive);
    std::vector<std::string> before;
    for (const auto& entry : fs::directory_iterator(card)) before.push_back(entry.path().filename().string());

    const std::string expected = "IO error: the folder " + card.string() +
                                 " cannot be locked (its drive offers no file locks: No locks available (os error "
                                 "37)), and without a lock another run could erase this run's record from "
                                 "rollback.vesk; nothing was done";
    for (const auto& args : {std::vector<std::string>{"rename", card.string()},
                             std::vector<std::string>{"undo", card.string(), "--to", "0"}}) {
        auto r = cli_without_locks(args);
        EXPECT_EQ(r.exit_status, 1) << args[0];
        EXPECT_EQ(nlohmann::json::parse(r.out).value("error", ""), expected) << args[0] << ": " << r.out << r.err;
    }
    std::vector<std::string> after;
    for (const auto& entry : fs::directory_iterator(card)) after.push_back(entry.path().filename().string());
    std::ranges::sort(before);
    std::ranges::sort(after);
    EXPECT_EQ(after, before);
}

}  // namespace
}  // namespace vesk::test
