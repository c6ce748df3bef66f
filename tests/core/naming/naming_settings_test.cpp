// The modes' texts are what the database columns, the page and vesk-cli carry: every text must
// read back as its mode, and a text that names none fails with the message users see.
#include <gtest/gtest.h>

#include "core/naming/naming_settings.h"

namespace vesk {
namespace {

// Pins each text literally first, since a round trip alone would still pass if a text were changed
// on both the writing and the reading side.
TEST(NamingModes, TextsAreTheStoredOnesAndReadBack) {
    EXPECT_EQ(to_text(NamingMode::PackageName), "package_name");
    EXPECT_EQ(to_text(NamingMode::Variables), "variables");
    EXPECT_EQ(to_text(SlashMode::Combine), "combine");
    EXPECT_EQ(to_text(SlashMode::Left), "left");
    EXPECT_EQ(to_text(SlashMode::Right), "right");
    EXPECT_EQ(to_text(Operation::Copy), "copy");
    EXPECT_EQ(to_text(Operation::Move), "move");
    for (NamingMode mode : {NamingMode::PackageName, NamingMode::Variables})
        EXPECT_EQ(naming_mode_from_text(to_text(mode)), mode);
    for (SlashMode mode : {SlashMode::Combine, SlashMode::Left, SlashMode::Right})
        EXPECT_EQ(slash_mode_from_text(to_text(mode)), mode);
    for (Operation operation : {Operation::Copy, Operation::Move})
        EXPECT_EQ(operation_from_text(to_text(operation)), operation);
}

TEST(NamingModes, OtherTextsAreRejectedExactly) {
    // Each text is tried against all three readers, so it must be valid for none of them. A text
    // such as "left" or "copy" would not fit this table.
    struct Case {
        std::string text;
        std::string naming_display;
        std::string slash_display;
    };
    // Matching is exact: "Variables" fails on its capital letter and "left " on its trailing
    // space. The rejected text is put into the message unchanged, so the empty text leaves two
    // spaces before "(expected".
    const Case cases[] = {
        {"Variables", "Invalid naming pattern: Invalid naming mode: Variables",
         "Invalid naming pattern: Invalid slash_mode: Variables (expected combine, left, or right)"},
        {"", "Invalid naming pattern: Invalid naming mode: ",
         "Invalid naming pattern: Invalid slash_mode:  (expected combine, left, or right)"},
        {"both", "Invalid naming pattern: Invalid naming mode: both",
         "Invalid naming pattern: Invalid slash_mode: both (expected combine, left, or right)"},
        {"left ", "Invalid naming pattern: Invalid naming mode: left ",
         "Invalid naming pattern: Invalid slash_mode: left  (expected combine, left, or right)"},
        {"Copy", "Invalid naming pattern: Invalid naming mode: Copy",
         "Invalid naming pattern: Invalid slash_mode: Copy (expected combine, left, or right)"},
    };
    for (const Case& c : cases) {
        auto mode = naming_mode_from_text(c.text);
        // The assertion ends the test here if the text was accepted, because the next lines read
        // the error, which exists only after a failure.
        ASSERT_FALSE(mode) << c.text;
        EXPECT_EQ(mode.error().kind(), ErrorKind::InvalidSetting);
        EXPECT_EQ(mode.error().display(), c.naming_display);
        auto slash = slash_mode_from_text(c.text);
        ASSERT_FALSE(slash) << c.text;
        EXPECT_EQ(slash.error().display(), c.slash_display);
        // Reading an operation gives an empty optional instead of an error, so there is no message
        // to compare.
        EXPECT_EQ(operation_from_text(c.text), std::nullopt) << c.text;
    }
}

TEST(NamingSettings, ApplicationConfigTakesThePatternOnlyInVariablesMode) {
    NamingSettings settings;
    // An empty prefix in the settings stands for no prefix: the config below holds nullopt, not
    // "".
    settings.prefix = "";
    settings.slash_mode = SlashMode::Right;
    settings.slash_separator = "+";
    settings.res_marker = false;
    settings.use_audio_labels = true;
    NamingConfig package = application_naming_config(settings);
    EXPECT_EQ(package.mode, NamingMode::PackageName);
    EXPECT_EQ(package.pattern, std::nullopt);
    EXPECT_EQ(package.prefix, std::nullopt);
    EXPECT_EQ(package.slash_mode, SlashMode::Right);
    EXPECT_EQ(package.slash_separator, "+");
    EXPECT_FALSE(package.res_marker);
    EXPECT_TRUE(package.use_audio_labels);
    // The date format and the resolution variable were not set above, so these two lines pin the
    // values a config has without them.
    EXPECT_EQ(package.date_format, "YYMMDD");
    EXPECT_TRUE(package.resolution_variable);

    settings.mode = NamingMode::Variables;
    settings.prefix = "SHOW";
    NamingConfig variables = application_naming_config(settings);
    // The settings name no pattern of their own, so switching to variables mode brings in the
    // default one, while package name mode left it absent.
    EXPECT_EQ(variables.pattern, std::string(default_naming_pattern));
    EXPECT_EQ(variables.prefix, "SHOW");
}

TEST(NamingSettings, InPlaceRunsAreMoves) {
    NamingSettings settings;
    EXPECT_EQ(settings.operation, Operation::Copy);
    // Fresh settings say Copy yet run as Move, because in_place starts out true and overrides the
    // operation. Once it is false, the chosen operation counts.
    EXPECT_EQ(run_operation(settings), Operation::Move);
    settings.in_place = false;
    EXPECT_EQ(run_operation(settings), Operation::Copy);
    settings.operation = Operation::Move;
    EXPECT_EQ(run_operation(settings), Operation::Move);
}

}  // namespace
}  // namespace vesk
