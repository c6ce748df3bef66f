// The names a Windows-family drive refuses, case folding as such a drive compares names, and
// the rules of the local disk the tests run on (learned without leaving a probe behind).
#include "core/naming/destination_rules.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/test_support.h"

namespace vesk {
namespace {

struct RefusedCase {
    std::string name;
    std::optional<std::string> reason;
};

TEST(RefusedNameReason, WindowsFamilyDrives) {
    const DestinationRules exfat{"exFAT", true, true};
    const std::vector<RefusedCase> cases = {
        {"A001C003_240314_R1AB.V01.DF338FB9.mxf", std::nullopt},
        {"Caf\xc3\xa9 Sc\xc3\xa8ne 12_V01.mxf", std::nullopt},
        {"Clip1 _V01.mxf", std::nullopt},  // a space inside is fine
        {"CONSOLE_V01.mxf", std::nullopt},
        {"Clip_V01.mxf.", "ends in a dot"},
        {"Clip_V01.mxf ", "ends in a space"},
        {"10:22_V01.mxf", "holds ':'"},
        {"a\"b.mxf", "holds '\"'"},
        {"e\x1bx.mxf", "holds the control character 0x1B"},
        {"CON.mxf", "is a device name on Windows"},
        {"nul", "is a device name on Windows"},
        {"Lpt3 .mxf", "is a device name on Windows"},
        {"COM0.mxf", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(refused_name_reason(c.name, exfat), c.reason) << c.name;
    // ext4 takes all of them.
    for (const auto& c : cases) EXPECT_EQ(refused_name_reason(c.name, DestinationRules{}), std::nullopt) << c.name;
}

TEST(FoldCase, ComparesAsACaseInsensitiveDriveDoes) {
    EXPECT_EQ(fold_case("Clip_a01.mxf"), fold_case("CLIP_A01.MXF"));
    EXPECT_EQ(fold_case("caf\xc3\xa9"), fold_case("CAF\xc3\x89"));     // é / É
    EXPECT_EQ(fold_case("\xce\xb1\xce\xb2"), fold_case("\xce\x91\xce\x92"));  // αβ / ΑΒ
    EXPECT_NE(fold_case("clip_1"), fold_case("clip_2"));
    EXPECT_EQ(fold_case("bad\xff"), "BAD\xff");  // bytes that are not UTF-8 stay
}

TEST(LearnDestinationRules, TheLocalDiskKeepsCaseApartAndAllowsEveryName) {
    test::TempDir dir;
    EXPECT_EQ(learn_destination_rules(dir.path().string()), DestinationRules{});
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
    EXPECT_EQ(learn_destination_rules((dir / "missing").string()), DestinationRules{});
}

}  // namespace
}  // namespace vesk
