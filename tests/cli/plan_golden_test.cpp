// vesk-cli plan, byte for byte: the whole output (status, standard output and error) of a table
// of folders and settings against texts kept beside this test, with the fixtures' folder
// written as "<fixtures>". The texts change only when a plan is meant to change; to write
// them again from a binary, run this test with VESK_GOLDEN_WRITE=1 (and VESK_CLI=binary).
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/test_support.h"

namespace vesk {
namespace {

namespace fs = std::filesystem;

struct GoldenCase {
    const char* name;
    std::vector<std::string> args;  // "<fixtures>" stands for the fixtures' folder
};

std::vector<GoldenCase> golden_cases() {
    const std::string f = "<fixtures>/";
    return {
        {"card", {f + "card"}},
        {"cameras", {f + "cameras"}},
        {"cameras_uuid", {"--mode", "variables", "--pattern", "{uuid}_{track}", f + "cameras"}},
        {"timecodes",
         {"--mode", "variables", "--pattern", "{prefix}{date}_{timecode_in}_{resolution}_{track}", "--prefix", "TC_",
          f + "timecodes"}},
        {"slash_left", {"--slash-mode", "left", f + "slash"}},
        {"slash_combined", {"--slash-separator", "+", f + "slash"}},
        {"destination", {"--dest", "/media/dest", f + "two", f + "mixed"}},
        {"duplicates", {"--dest", "/media/dest", "--mode", "variables", "--pattern", "clip", f + "card", f + "road"}},
        {"every_folder",
         {"--no-res-marker", "--prefix", "P_", f + "card", f + "road", f + "card10", f + "cameras", f + "mixed",
          f + "two", f + "slash", f + "dnxhr", f + "timecodes"}},
        {"unknown_variable", {"--mode", "variables", "--pattern", "{nope}", f + "card"}},
        {"no_such_mode", {"--mode", "Variables", f + "card"}},
        {"no_such_folder", {f + "card", f + "gone"}},
    };
}

void replace_all(std::string& text, const std::string& from, const std::string& to) {
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

fs::path golden_dir() { return fs::path(VESK_PLAN_GOLDEN_DIR); }

TEST(CliPlanGolden, EveryCaseGivesTheKeptOutputByteForByte) {
    const std::string fixtures = test::fixtures_dir().native();
    const bool write = std::getenv("VESK_GOLDEN_WRITE") != nullptr;
    for (const GoldenCase& c : golden_cases()) {
        std::vector<std::string> argv = {test::cli_path().string(), "plan"};
        for (std::string arg : c.args) {
            replace_all(arg, "<fixtures>", fixtures);
            argv.push_back(std::move(arg));
        }
        const auto run = test::run_command(argv);
        std::string got = "status " + std::to_string(run.exit_status) + "\nstdout:\n" + run.out + "stderr:\n" + run.err;
        replace_all(got, fixtures, "<fixtures>");
        const fs::path kept = golden_dir() / (std::string(c.name) + ".txt");
        if (write) {
            test::write_file(kept, got);
            continue;
        }
        ASSERT_TRUE(fs::exists(kept)) << kept;
        EXPECT_EQ(got, test::read_file(kept)) << c.name;
    }
}

}  // namespace
}  // namespace vesk
