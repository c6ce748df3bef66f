/*
 * Checks how a package name is split at its underscores into four parts, with an optional piece
 * after a hyphen in the last one, and how the timecode is then cleaned. Names with too few parts
 * must give nothing at all.
 */
#include "core/naming/package_components.h"

#include <gtest/gtest.h>

namespace vesk {
namespace {

// The cleaned value is compared only when the name could be split, so it is nullopt in the cases
// that expect no result.
struct ComponentsCase {
    std::string name;
    std::optional<PackageComponents> expected;
    std::optional<std::string> cleaned;
};

class PackageComponentsTest : public ::testing::TestWithParam<ComponentsCase> {};

TEST_P(PackageComponentsTest, SplitsTheFourParts) {
    const auto& c = GetParam();
    const auto parsed = parse_package_components_from(c.name);
    EXPECT_EQ(parsed, c.expected) << c.name;
    if (parsed) {
        EXPECT_EQ(parsed->clean_timecode(), c.cleaned) << c.name;
    }
}

// A fifth part is dropped, and of "102312-2-B" only "2" is kept. A hyphen with nothing after it
// gives "", not an absent value. Cleaning removes lowercase h, m and s, so "1h2M3s" becomes
// "12M3".
INSTANTIATE_TEST_SUITE_P(
    Names, PackageComponentsTest,
    ::testing::Values(
        ComponentsCase{"SHOW_CAMA_0314_10h23m12s-2", PackageComponents{"SHOW", "CAMA", "0314", "10h23m12s", "2"}, "102312"},
        ComponentsCase{"SHOW_CAMA_0314_102312", PackageComponents{"SHOW", "CAMA", "0314", "102312", std::nullopt}, "102312"},
        ComponentsCase{"SHOW_CAMA_0314_102312-2-B", PackageComponents{"SHOW", "CAMA", "0314", "102312", "2"}, "102312"},
        ComponentsCase{"SHOW_CAMA_0314_102312-", PackageComponents{"SHOW", "CAMA", "0314", "102312", ""}, "102312"},
        ComponentsCase{"SHOW_CAMA_0314_", PackageComponents{"SHOW", "CAMA", "0314", "", std::nullopt}, ""},
        ComponentsCase{"SHOW_CAMA_0314_102312_EXTRA", PackageComponents{"SHOW", "CAMA", "0314", "102312", std::nullopt}, "102312"},
        ComponentsCase{"A__B_C", PackageComponents{"A", "", "B", "C", std::nullopt}, "C"},
        ComponentsCase{"___", PackageComponents{"", "", "", "", std::nullopt}, ""},
        ComponentsCase{"HMS_H_M_1h2M3s", PackageComponents{"HMS", "H", "M", "1h2M3s", std::nullopt}, "12M3"},
        ComponentsCase{"SHOW_CAMA_0314", std::nullopt, std::nullopt},
        ComponentsCase{"", std::nullopt, std::nullopt}));

TEST(PackageComponents, CleanTimecodeOfAbsentTimecodeIsNothing) {
    // Built by hand because a name ending in an underscore yields an empty timecode, not an absent
    // one.
    PackageComponents components{"A", "B", "C", std::nullopt, std::nullopt};
    EXPECT_EQ(components.clean_timecode(), std::nullopt);
}

}  // namespace
}  // namespace vesk
