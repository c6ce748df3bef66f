// What the conflict check learns of a real drive's names: exFAT and FAT32 (and SMB shares)
// ignore letter case, FAT, exFAT and NTFS keep to the names Windows allows, and the plan shows
// both before a run could fail half-way. The probe it takes leaves nothing on the drive.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>

#include "core/naming/destination_rules.h"
#include "core/naming/plan.h"
#include "tests/core/rollback/rollback_test_support.h"
#include "tests/support/mounted_drive.h"

namespace vesk::test {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

struct DriveRules {
    DriveKind kind;
    DestinationRules rules;
};

class DestinationRulesTest : public ::testing::TestWithParam<DriveRules> {};

// ntfs-3g writes names in the POSIX namespace, so it keeps case apart; Windows, reading the
// drive later, still refuses the names it forbids. The share serves an ext4 folder as it is.
const DriveRules kDriveRules[] = {
    {DriveKind::Exfat, {"exFAT", true, true}},
    {DriveKind::Fat32, {"FAT", true, true}},
    {DriveKind::Ntfs, {"NTFS", false, true}},
    {DriveKind::Sshfs, {"", false, false}},
};

TEST_P(DestinationRulesTest, AreLearnedFromTheDriveAndTheProbeLeavesNothing) {
    auto drive = VESK_MOUNT_OR_SKIP(GetParam().kind);
    fs::create_directory(drive->path() / "Day3");
    EXPECT_EQ(learn_destination_rules((drive->path() / "Day3").string()), GetParam().rules);
    EXPECT_EQ(names_in(drive->path() / "Day3"), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(EveryDrive, DestinationRulesTest, ::testing::ValuesIn(kDriveRules),
                         [](const auto& param_info) { return std::string(drive_kind_name(param_info.param.kind)); });

// Targets of a copy onto the drive: what each drive makes of them.
std::vector<std::string> conflicts_on(const fs::path& drive, const std::vector<std::string>& names,
                                      FolderListings* listings = nullptr) {
    std::vector<PlanItem> plan;
    for (std::size_t i = 0; i < names.size(); ++i)
        plan.push_back(plan_item("/media/CARD/CLIPS/src" + std::to_string(i) + ".mxf", drive / names[i]));
    return conflict_texts(find_conflicts(plan, listings));
}

class DestinationConflictTest : public ::testing::TestWithParam<DriveKind> {};

TEST_P(DestinationConflictTest, CaseOnlyTwinsAndRefusedNamesAreConflictsWithTheirReason) {
    auto drive = VESK_MOUNT_OR_SKIP(GetParam());
    const fs::path day = drive->path();
    const std::string fs_name = GetParam() == DriveKind::Exfat ? "exFAT" : "FAT";
    write_file(day / "a001c009_240314_r1ab_v01.mxf", "an earlier day's clip");
    const std::vector<std::string> names = {
        "A001C003_240314_R1AB_V01.mxf", "a001c003_240314_r1ab_V01.mxf",  // one name on this drive
        "A001C003_240314_R1AB_A01.mxf.",                                  // a trailing dot
        "A001C009_240314_R1AB_V01.mxf",                                   // there already, in other case
        "Caf\xc3\xa9_V01.mxf", "CAF\xc3\x89_V01.mxf",                     // case beyond ASCII
    };
    const std::vector<std::string> expected = {
        "target differs only in letter case from " + (day / names[0]).string() + ", which " + fs_name +
            " does not tell apart: " + (day / names[1]).string(),
        "target name not allowed on " + fs_name + " (ends in a dot): " + (day / names[2]).string(),
        "target exists: " + (day / names[3]).string(),
        "target differs only in letter case from " + (day / names[4]).string() + ", which " + fs_name +
            " does not tell apart: " + (day / names[5]).string(),
    };
    EXPECT_EQ(conflicts_on(day, names), expected);
    // With enough targets for the folder to be listed rather than asked name by name, and the
    // listings kept for the next check: the same answers, no second probe.
    std::vector<std::string> many = names;
    for (int i = 0; i < 40; ++i) many.push_back("B002C0" + std::to_string(10 + i) + "_240314_R2CD_V01.mxf");
    FolderListings listings;
    EXPECT_EQ(conflicts_on(day, many, &listings), expected);
    EXPECT_EQ(conflicts_on(day, many, &listings), expected);
    EXPECT_EQ(listings.probes(), 1u);
    EXPECT_EQ(names_in(day), std::vector<std::string>{"a001c009_240314_r1ab_v01.mxf"});
}

// Renaming a file on the drive to its own name in another case finds the file itself at the
// target: a rename that never replaces anything cannot make it there, so the plan says why
// rather than the run failing with "File exists".
TEST_P(DestinationConflictTest, ARenameThatWouldChangeOnlyCaseSaysSo) {
    auto drive = VESK_MOUNT_OR_SKIP(GetParam());
    const fs::path source = drive->path() / "a001c003_240314_r1ab.v01.df338fb9.mxf";
    const fs::path target = drive->path() / "A001C003_240314_R1AB.V01.DF338FB9.mxf";
    write_file(source, "v");
    const std::string fs_name = GetParam() == DriveKind::Exfat ? "exFAT" : "FAT";
    EXPECT_EQ(check_conflicts({plan_item(source, target)}),
              std::vector<std::string>{"target differs only in letter case from " + source.string() + ", which " +
                                       fs_name + " does not tell apart: " + target.string()});
}

INSTANTIATE_TEST_SUITE_P(CaseInsensitiveDrives, DestinationConflictTest,
                         ::testing::Values(DriveKind::Exfat, DriveKind::Fat32), DriveKindName{});

// The CLI's plan for a copy onto the drive shows the clash of two clips whose names differ only
// in case, and rename refuses it before any file is written there.
TEST(DestinationConflictCli, PlanShowsTheClashAndRenameWritesNothing) {
    auto drive = VESK_MOUNT_OR_SKIP(DriveKind::Exfat);
    TempDir card;
    const fs::path script = fs::path(__FILE__).parent_path() / "../fixtures/make_media.sh";
    for (const auto& [package, base] : {std::pair{"A001_C003_0314", "A001C003_"}, std::pair{"a001_c003_0314", "A001C004_"}})
        ASSERT_EQ(run_command({"/bin/bash", script.string(), "-V", "-a", "1", card.path().string(), package, base}).exit_status, 0);
    const std::string earlier = (drive->path() / "A001_C003_0314_A01.mxf").string();
    const std::string later = (drive->path() / "a001_c003_0314_A01.mxf").string();
    const std::string clash =
        "target differs only in letter case from " + earlier + ", which exFAT does not tell apart: " + later;

    auto plan = run_command({cli_path().string(), "plan", "--dest", drive->path().string(), card.path().string()});
    EXPECT_EQ(plan.exit_status, 1) << plan.out << plan.err;
    const json conflicts = json::parse(plan.out)["conflicts"];
    ASSERT_EQ(conflicts.size(), 1u) << plan.out;
    EXPECT_EQ(conflicts[0]["text"], clash);
    EXPECT_EQ(conflicts[0]["path"], later);

    auto rename = run_command({cli_path().string(), "rename", "--dest", drive->path().string(), "--operation", "copy",
                               card.path().string()});
    EXPECT_EQ(rename.exit_status, 1) << rename.out << rename.err;
    EXPECT_EQ(json::parse(rename.out)["error"], "the plan has conflicts");
    EXPECT_EQ(names_in(drive->path()), std::vector<std::string>{});
}

// Clips whose names differ by more than case go onto the drive whole: the plan is clean and the
// copy writes every file under its planned name.
class CleanCopyTest : public ::testing::TestWithParam<DriveKind> {};

TEST_P(CleanCopyTest, ACleanPlanIsCopiedWhole) {
    auto drive = VESK_MOUNT_OR_SKIP(GetParam());
    TempDir card;
    const fs::path script = fs::path(__FILE__).parent_path() / "../fixtures/make_media.sh";
    for (const auto& [package, base] : {std::pair{"A001_C003_0314", "A001C003_"}, std::pair{"A001_C004_0314", "A001C004_"}})
        ASSERT_EQ(run_command({"/bin/bash", script.string(), "-V", "-a", "1", card.path().string(), package, base}).exit_status, 0);
    auto rename = run_command({cli_path().string(), "rename", "--dest", drive->path().string(), "--operation", "copy",
                               card.path().string()});
    ASSERT_EQ(rename.exit_status, 0) << rename.out << rename.err;
    EXPECT_EQ(json::parse(rename.out)["succeeded"].size(), 2u);
    std::vector<std::string> names = names_in(drive->path());
    names.erase(std::remove(names.begin(), names.end(), "rollback.vesk"), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"A001_C003_0314_A01.mxf", "A001_C004_0314_A01.mxf"}));
}

INSTANTIATE_TEST_SUITE_P(CaseInsensitiveDrives, CleanCopyTest, ::testing::Values(DriveKind::Exfat), DriveKindName{});

}  // namespace
}  // namespace vesk::test
