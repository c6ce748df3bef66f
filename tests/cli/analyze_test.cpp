/*
 * Runs the analyze command of vesk-cli and checks its exit status, its error stream and the JSON
 * report. One test gives it a fixture folder together with a file that cannot be parsed; the other
 * covers an empty folder and a call without a folder.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "tests/support/test_support.h"

namespace vesk {
namespace {

namespace fs = std::filesystem;
using nlohmann::ordered_json;
using test::cli_path;
using test::fixtures_dir;
using test::run_command;

TEST(CliAnalyze, FilesFailuresGroupsAndGaps) {
    test::TempDir dir;
    // This file must end up in failures without keeping the fixture files out of the report.
    test::write_file(dir / "junk.mxf", "not mxf");
    const auto result = run_command({cli_path(), "analyze", (fixtures_dir() / "mixed").string(), dir.path().string()});
    EXPECT_EQ(result.exit_status, 1) << "junk.mxf failed";
    EXPECT_TRUE(result.err.empty()) << "no progress bar when standard error is not a terminal";
    // Exactly one newline means the report is one line, which the parse below takes whole.
    ASSERT_EQ(std::count(result.out.begin(), result.out.end(), '\n'), 1);
    const auto out = ordered_json::parse(result.out);
    std::vector<std::string> keys;
    // ordered_json keeps the keys as printed, so the comparison covers their order too; plain
    // nlohmann::json would sort them.
    for (const auto& [key, value] : out.items()) keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"format", "files", "failures", "groups", "gaps"}));

    ASSERT_EQ(out["files"].size(), 4u);
    EXPECT_EQ(out["files"][0]["path"], (fixtures_dir() / "mixed/hires/CAMA_A01.42FEA832.mxf").string());
    EXPECT_EQ(out["files"][0]["metadata"]["package_name"], "SHOW_CAMA_0316_120000");
    ASSERT_EQ(out["failures"].size(), 1u);
    EXPECT_EQ(out["failures"][0]["path"], (dir / "junk.mxf").string());
    EXPECT_TRUE(out["failures"][0]["error"].get<std::string>().starts_with("MXF native parse failed: "));

    ASSERT_EQ(out["groups"].size(), 2u);
    EXPECT_EQ(out["groups"][0]["package_name"], "SHOW_CAMA_0316_120000");
    EXPECT_EQ(out["groups"][0]["resolution"], "HiRes");
    EXPECT_EQ(out["groups"][1]["resolution"], "LoRes");
    // The proxy file has the same file name as the hires one, so only the full path shows which
    // file the group holds.
    EXPECT_EQ(out["groups"][1]["files"][0], (fixtures_dir() / "mixed/proxy/CAMA_A01.42FEA832.mxf").string());
    EXPECT_EQ(out["gaps"], ordered_json::array());
}

TEST(CliAnalyze, EmptyFolderAndUsage) {
    test::TempDir dir;
    const auto empty = run_command({cli_path(), "analyze", dir.path().string()});
    EXPECT_EQ(empty.exit_status, 0);
    // Comparing the exact text also fixes the compact spacing and the final newline, and shows
    // that empty lists are printed rather than left out.
    EXPECT_EQ(empty.out, "{\"format\":2,\"files\":[],\"failures\":[],\"groups\":[],\"gaps\":[]}\n");
    const auto usage = run_command({cli_path(), "analyze"});
    EXPECT_EQ(usage.exit_status, 2);
    EXPECT_NE(usage.err.find("usage: vesk-cli analyze FOLDER..."), std::string::npos);
}

}  // namespace
}  // namespace vesk
