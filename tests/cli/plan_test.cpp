// vesk-cli plan on real ffmpeg-made media: the plan the application would show, its conflicts,
// and the option errors.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "tests/support/test_support.h"

namespace vesk {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// out stays null when the program printed nothing on standard output, which is how the usage error
// test recognises an empty output.
struct PlanRun {
    int status = -1;
    json out;
    std::string err;
};

// Takes the arguments by value because it puts the program and "plan" in front of them. Output
// that is not JSON makes parse throw, which fails the calling test.
PlanRun run_plan(std::vector<std::string> args) {
    args.insert(args.begin(), {test::cli_path().string(), "plan"});
    auto result = test::run_command(args);
    PlanRun run{result.exit_status, json(), result.err};
    // Parsing an empty string would throw, and a usage error prints nothing here, so the parse is
    // skipped and out stays null.
    if (!result.out.empty()) run.out = json::parse(result.out);
    return run;
}

// A copy of one fixture folder, so tests may add files beside the media.
fs::path copy_fixture(const test::TempDir& dir, const std::string& name) {
    const fs::path to = dir / name;
    fs::copy(test::fixtures_dir() / name, to, fs::copy_options::recursive);
    return to;
}

// source file name -> target path, for the plan in the output.
std::map<std::string, std::string> targets_of(const json& out) {
    // The key is the bare file name, so two sources of the same name in different folders would
    // share one entry and the later would win. The tests here plan a single folder.
    std::map<std::string, std::string> targets;
    for (const auto& item : out.at("plan"))
        targets[fs::path(item.at("source").get<std::string>()).filename().string()] = item.at("target");
    return targets;
}

TEST(CliPlan, PackageNameModeInPlace) {
    test::TempDir dir;
    const auto two = copy_fixture(dir, "two");
    auto run = run_plan({two.string()});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out.at("conflicts"), json::array());
    // Groups in package-name order, files in collection order; every item names its source.
    std::vector<std::string> order;
    for (const auto& item : run.out.at("plan")) order.push_back(fs::path(item.at("source").get<std::string>()).filename());
    EXPECT_EQ(order, (std::vector<std::string>{"CAMB_A01.FB68F882.mxf", "CAMB_V01.445F01DB.mxf",
                                               "CAMC_A01.B9BB1F07.mxf", "CAMC_V01.AA92926D.mxf"}));
    const auto targets = targets_of(run.out);
    // Without --dest a target stays in the folder of its source, so the expected paths begin with
    // the copied folder.
    EXPECT_EQ(targets.at("CAMB_V01.445F01DB.mxf"), (two / "SHOW_CAMB_0317_130000-2_Lo_V01.mxf").string());
    EXPECT_EQ(targets.at("CAMC_A01.B9BB1F07.mxf"), (two / "SHOW_CAMC_0317_140000_Lo_A01.mxf").string());
}

TEST(CliPlan, VariablesModeWithConventionAndLabels) {
    test::TempDir dir;
    const auto two = copy_fixture(dir, "two");
    // The convention splits the clip name at each underscore. For a name beginning
    // SHOW_CAMB_0317_130000, Project is SHOW, Camera is CAMB, 0317 is ignored and the fourth part
    // is the Timecode.
    auto run = run_plan({"--mode", "variables", "--pattern", "{prefix}_{project}_{camera}_{timecode_in}_{resolution}_{track}",
                         "--prefix", "EP1",
                         "--convention", R"({"segments":["Project","Camera","Ignore",{"Timecode":null}],"delimiter":"_"})",
                         "--audio-camera-keys", R"({"CAMB":"Boom cart"})",
                         "--audio-labels", R"({"Boom cart":{"A01":"BOOM"}})", "--use-audio-labels", two.string()});
    ASSERT_EQ(run.status, 0) << run.err;
    // The header's start timecode comes before the convention's; the camera comes from the
    // convention, and its key finds the label.
    const auto targets = targets_of(run.out);
    // The label takes two lookups: camera CAMB gives the key "Boom cart", and track A01 under that
    // key gives BOOM, which is put before the track. CAMB's V01 has no label under the key and
    // CAMC has no key, so the names of both go without.
    EXPECT_EQ(targets.at("CAMB_A01.FB68F882.mxf"), (two / "EP1_SHOW_CAMB_10000000_LoRes_BOOM_A01.mxf").string());
    EXPECT_EQ(targets.at("CAMB_V01.445F01DB.mxf"), (two / "EP1_SHOW_CAMB_10000000_LoRes_V01.mxf").string());
    EXPECT_EQ(targets.at("CAMC_A01.B9BB1F07.mxf"), (two / "EP1_SHOW_CAMC_10000000_LoRes_A01.mxf").string());

    // Without --use-audio-labels the label stays unused.
    auto plain = run_plan({"--mode", "variables", "--audio-camera-keys", R"({"CAMB":"Boom cart"})",
                           "--audio-labels", R"({"Boom cart":{"A01":"BOOM"}})", two.string()});
    ASSERT_EQ(plain.status, 0) << plain.err;
    // No pattern is given here, so this also fixes the default one: date, camera, resolution and
    // track. The camera is found without a convention.
    EXPECT_EQ(targets_of(plain.out).at("CAMB_A01.FB68F882.mxf"), (two / "240314_CAMB_LoRes_A01.mxf").string());
}

TEST(CliPlan, SlashOptionsMarkerAndDestination) {
    test::TempDir dir;
    const auto slash = copy_fixture(dir, "slash");
    auto combined = run_plan({"--slash-separator", "+", "--no-res-marker", slash.string()});
    ASSERT_EQ(combined.status, 0) << combined.err;
    // A slash cannot stand in a file name, so the default mode joins the two halves of the clip
    // name with the separator. --no-res-marker leaves out the "_Lo" that the next plan has before
    // its track.
    EXPECT_EQ(targets_of(combined.out).at("CLIP1_V01.0171A5F9.mxf"), (slash / "Clip1+Cam A_V01.mxf").string());

    const fs::path out = dir / "out";
    // This form gives the option and its value as one argument joined by "=", where other calls
    // use two. The destination folder is never created, and the plan still succeeds.
    auto right = run_plan({"--slash-mode=right", "--dest", out.string(), slash.string()});
    ASSERT_EQ(right.status, 0) << right.err;
    EXPECT_EQ(targets_of(right.out).at("CLIP1_A01.402D8181.mxf"), (out / "Cam A_Lo_A01.mxf").string());
}

// A package name holding control characters (an ESC a camera menu let through, a tab) is read
// as those characters, not as the escape text of its RegXML, and each becomes '_' in the name.
TEST(CliPlan, ControlCharactersInAPackageNameBecomeUnderscores) {
    test::TempDir dir;
    const auto script = fs::path(__FILE__).parent_path() / "../fixtures/make_media.sh";
    const auto made = test::run_command({"/bin/bash", script.string(), "-V", "-a", "1", dir.path().string(),
                                         "A001\x1b" "C003\t0314$1", "A001C003_"});
    ASSERT_EQ(made.exit_status, 0) << made.err;
    auto run = run_plan({dir.path().string()});
    ASSERT_EQ(run.status, 0) << run.err;
    ASSERT_EQ(run.out.at("plan").size(), 1u);
    EXPECT_EQ(run.out.at("plan")[0].at("target"), (dir / "A001_C003_0314$1_A01.mxf").string());
}

TEST(CliPlan, ConflictsExitWithOne) {
    test::TempDir dir;
    const auto two = copy_fixture(dir, "two");
    const fs::path taken = two / "SHOW_CAMC_0317_140000_Lo_V01.mxf";
    test::write_file(taken, "in the way");
    auto existing = run_plan({two.string()});
    EXPECT_EQ(existing.status, 1);
    // Each conflict's target is a key of its own, beside the text the window shows.
    EXPECT_EQ(existing.out.at("conflicts"),
              json::array({{{"text", "target exists: " + taken.string()}, {"path", taken.string()}}}));
    EXPECT_EQ(existing.out.at("plan").size(), 4u);

    // Both clips' audio map to one name.
    fs::remove(taken);
    auto duplicate = run_plan({"--mode", "variables", "--pattern", "{date}", two.string()});
    EXPECT_EQ(duplicate.status, 1);
    const fs::path audio = two / "240314_A01.mxf", video = two / "240314_V01.mxf";
    EXPECT_EQ(duplicate.out.at("conflicts"),
              json::array({{{"text", "duplicate target: " + audio.string()}, {"path", audio.string()}},
                           {{"text", "duplicate target: " + video.string()}, {"path", video.string()}}}));
}

TEST(CliPlan, BadOptionsAreUsageErrors) {
    const auto two = (test::fixtures_dir() / "two").string();
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"--mode", "variables"},  // the value is taken, no folder remains
        {"--bogus", two},
        {two, "--pattern"},
        {"--convention", R"({"delimiter":"_"})", two},
        {"--convention", R"({"delimiter":"_","segments":["camera"]})", two},
        {"--audio-labels", R"({"CAMB":"BOOM"})", two},
        {"--audio-labels", "{", two},
        {"--audio-camera-keys", R"(["CAMB"])", two},
        {"--dest", "", two},
        {"--dest=", two},
        // A value an option does not take is refused as the option itself would be.
        {"--mode", "Variables", two},
        {"--mode=bad", two},
        {"--slash-mode", "both", two},
        {"--no-res-marker=yes", two},
    };
    for (const auto& args : cases) {
        auto run = run_plan(args);
        EXPECT_EQ(run.status, 2) << ::testing::PrintToString(args);
        EXPECT_NE(run.err.find("usage: vesk-cli plan"), std::string::npos) << run.err;
        EXPECT_TRUE(run.out.is_null());
    }
}

}  // namespace
}  // namespace vesk
