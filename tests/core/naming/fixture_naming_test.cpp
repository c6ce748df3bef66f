// Naming real ffmpeg-made OP-Atom media, from header reading to the checked plan.
#include <gtest/gtest.h>

#include <algorithm>

#include "core/analysis/analysis.h"
#include "core/analysis/file_group.h"
#include "core/naming/plan.h"
#include "tests/support/test_support.h"

namespace vesk {
namespace {

namespace fs = std::filesystem;

const MxfFile* find_track(const std::vector<MxfFile>& files, TrackType type, int number) {
    for (const auto& file : files)
        if (file.track.track_type == type && file.track.track_number == number) return &file;
    return nullptr;
}

NamingEngine worked_example_engine() {
    NamingConfig config;
    config.mode = NamingMode::Variables;
    config.pattern = "{prefix}_{date}_{camera}_{resolution}_{track}";
    auto engine = NamingEngine::create(config);
    EXPECT_TRUE(engine);
    return std::move(*engine);
}

TEST(FixtureNaming, WorkedExampleOnRealMedia) {
    // "A001C003_V01.…": the camera letter and reel at the start of the name are no track.
    const auto analysis = analyze({test::fixtures_dir() / "card"}, [](auto, auto) {});
    ASSERT_TRUE(analysis.failures.empty()) << analysis.failures.front().second;
    const MxfFile* audio = find_track(analysis.files, TrackType::Audio, 1);
    ASSERT_NE(audio, nullptr);
    EXPECT_EQ(audio->metadata.package_name, "A001_C003_0314_10h22m33s");
    ASSERT_TRUE(audio->metadata.last_modified);
    EXPECT_EQ(audio->metadata.last_modified->substr(0, 10), "2024-03-14");

    const auto engine = worked_example_engine();
    EXPECT_EQ(*engine.generate_filename(*audio, Resolution::LoRes), "240314_C003_LoRes_A01.mxf");

    // The whole job: one group (DNxHD reads as a proxy codec), every file named in its folder,
    // nothing in the way.
    const auto groups = group_files(analysis.files, 100);
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_EQ(groups[0].resolution, Resolution::LoRes);
    auto plan = build_plan(groups, engine, std::nullopt, true);
    ASSERT_TRUE(plan) << plan.error().display();
    std::vector<std::string> names;
    for (const auto& item : *plan) {
        EXPECT_EQ(item.target.parent_path(), item.file->path.parent_path());
        names.push_back(item.target.filename().string());
    }
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"240314_C003_LoRes_A01.mxf", "240314_C003_LoRes_A02.mxf",
                                               "240314_C003_LoRes_V01.mxf"}));
    EXPECT_TRUE(check_conflicts(*plan).empty());
}

TEST(FixtureNaming, FileAlreadyNamedAndAnotherCopyOfIt) {
    // The same video twice: once under the name the plan gives it (planned onto itself, no
    // conflict of its own), once under the camera name (its target exists, and is a duplicate).
    test::TempDir dir;
    const fs::path original = test::fixtures_dir() / "two";
    fs::path video;
    for (const auto& entry : fs::directory_iterator(original))
        if (entry.path().filename().string().rfind("CAMB_V01", 0) == 0) video = entry.path();
    ASSERT_FALSE(video.empty());
    fs::copy_file(video, dir / video.filename());
    fs::copy_file(video, dir / "SHOW_CAMB_0317_130000-2_Lo_V01.mxf");

    const auto analysis = analyze({dir.path()}, [](auto, auto) {});
    ASSERT_EQ(analysis.files.size(), 2u);
    auto plan = build_plan(group_files(analysis.files, 100), *NamingEngine::create(NamingConfig{}),
                           std::nullopt, true);
    ASSERT_TRUE(plan) << plan.error().display();
    ASSERT_EQ(plan->size(), 2u);
    const fs::path named = dir / "SHOW_CAMB_0317_130000-2_Lo_V01.mxf";
    EXPECT_EQ((*plan)[0].target, named);
    EXPECT_EQ((*plan)[1].target, named);
    EXPECT_EQ((*plan)[1].file->path, named);
    EXPECT_EQ(check_conflicts(*plan), (std::vector<std::string>{"target exists: " + named.string(),
                                                                "duplicate target: " + named.string()}));
}

// Cards of an A and a B camera as they arrive: clip names that begin with the camera letter and
// reel, dotted ("….V01.<id>.mxf") and run-together ("…V01.<id>.mxf") track tokens, and the
// proxies of one clip in a folder beside the originals.
TEST(FixtureNaming, CameraCardsWithProxiesBesideThem) {
    const fs::path cameras = test::fixtures_dir() / "cameras";
    const auto analysis = analyze({cameras}, [](auto, auto) {});
    ASSERT_TRUE(analysis.failures.empty()) << analysis.failures.front().second;
    ASSERT_EQ(analysis.files.size(), 12u);
    for (const auto& file : analysis.files) {
        // Every file's own track token is the one before its identifier.
        const std::string name = file.file_name;
        const std::string token = file.track.track_identifier();
        EXPECT_NE(name.find(token + "." + *file.track.uuid + ".mxf"), std::string::npos) << name;
    }

    const auto groups = group_files(analysis.files, 100);
    std::vector<std::string> shape;
    for (const auto& group : groups) {
        std::string tracks;
        for (const auto& file : group.files) tracks += file->track.track_identifier() + " ";
        shape.push_back(group.package_name + " " + std::string(group.resolution.display()) + ": " + tracks);
    }
    EXPECT_EQ(shape, (std::vector<std::string>{
                         "A001C003_240314_R1AB HiRes: A01 A02 V01 ",
                         "A001C003_240314_R1AB LoRes: A01 A02 V01 ",
                         "A001C004_240314_R1AB HiRes: A01 V01 ",
                         "B002C001_240314_R2CD HiRes: A01 V01 ",
                         "B002C002_240314_R2CD HiRes: A01 V01 ",
                     }));

    auto plan = build_plan(groups, *NamingEngine::create(NamingConfig{}), std::nullopt, true);
    ASSERT_TRUE(plan) << plan.error().display();
    EXPECT_EQ(plan->size(), 12u);
    EXPECT_TRUE(check_conflicts(*plan).empty());
    std::vector<std::string> targets;
    for (const auto& item : *plan)
        targets.push_back(item.target.parent_path().filename().string() + "/" + item.target.filename().string());
    std::sort(targets.begin(), targets.end());
    EXPECT_EQ(targets, (std::vector<std::string>{
                           "HIRES/A001C003_240314_R1AB_Hi_A01.mxf", "HIRES/A001C003_240314_R1AB_Hi_A02.mxf",
                           "HIRES/A001C003_240314_R1AB_Hi_V01.mxf", "HIRES/A001C004_240314_R1AB_Hi_A01.mxf",
                           "HIRES/A001C004_240314_R1AB_Hi_V01.mxf", "HIRES/B002C001_240314_R2CD_Hi_A01.mxf",
                           "HIRES/B002C001_240314_R2CD_Hi_V01.mxf", "HIRES/B002C002_240314_R2CD_Hi_A01.mxf",
                           "HIRES/B002C002_240314_R2CD_Hi_V01.mxf", "PROXY/A001C003_240314_R1AB_Lo_A01.mxf",
                           "PROXY/A001C003_240314_R1AB_Lo_A02.mxf", "PROXY/A001C003_240314_R1AB_Lo_V01.mxf",
                       }));
}

}  // namespace
}  // namespace vesk
