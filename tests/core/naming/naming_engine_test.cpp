/*
 * Checks how NamingEngine turns a file's metadata and a NamingConfig into an output name, mostly
 * through tables of inputs and expected strings. A row carries a Tweak that edits a default
 * config; engine_with builds the engine from it, and the test compares what generate_filename or a
 * narrower call returns. The tables run from the package name alone, through patterns with
 * placeholders, to slash handling, and single tests cover audio labels and the order in which
 * camera sources win. The text helpers for dates and character replacement are called directly,
 * without an engine. The last test ties the table of listed placeholders to both the engine and
 * the pattern warnings.
 */
#include "core/naming/naming_engine.h"
#include "core/naming/placeholders.h"

#include <gtest/gtest.h>

#include <functional>

#include "tests/core/naming/naming_test_support.h"

namespace vesk {
namespace {

using test::make_file;
using Tweak = std::function<void(NamingConfig&)>;

// Builds an engine for one test, starting from the default config. The error text is streamed into
// the expectation, so gtest reads it only when creation failed; on success there is no error to
// read.
NamingEngine engine_with(const Tweak& tweak) {
    NamingConfig config;
    // Table rows write {} for "defaults", which is an empty std::function. Calling one throws
    // std::bad_function_call, hence the check.
    if (tweak) tweak(config);
    auto engine = NamingEngine::create(std::move(config));
    EXPECT_TRUE(engine) << engine.error().display();
    return std::move(*engine);
}

// Makes a Tweak that selects variables mode with this pattern. The extra tweak runs last, so it
// sees the mode and pattern already set and could override them.
Tweak variables(std::string pattern, Tweak more = {}) {
    // Captured by value because the tables keep the Tweak long after this call's arguments are
    // gone.
    return [pattern, more](NamingConfig& c) {
        c.mode = NamingMode::Variables;
        c.pattern = pattern;
        if (more) more(c);
    };
}

// The audio file of the worked example.
MxfFile worked_example_audio(std::uint8_t number = 1) {
    // The header date is set and the header timecode is not, so {date} can come from the header
    // while a timecode would have to be read out of the package name. The camera that rows expect
    // is C003, the second '_' part of the package name.
    return make_file("/m/A001C003_A01.5A3C1B2D.mxf", "A001_C003_0314_10h22m33s", TrackType::Audio,
                     number, "2024-03-14 10:22:33.000", std::nullopt, "5A3C1B2D");
}

// ---- construction ----

struct CreateCase {
    std::string label;
    Tweak tweak;
    // Compared as a prefix, so a row can give just "Invalid package_regex: " and leave the regex
    // library's own wording open.
    std::string payload;  // empty: accepted
};

class CreateTest : public ::testing::TestWithParam<CreateCase> {};

// Creation checks the expression but not the pattern: the "variables" row sets no pattern and is
// still accepted. That error comes later, from generate_filename.
TEST_P(CreateTest, ValidatesThePackageExpression) {
    const auto& c = GetParam();
    NamingConfig config;
    c.tweak(config);
    auto engine = NamingEngine::create(config);
    if (c.payload.empty()) {
        EXPECT_TRUE(engine) << engine.error().display();
        return;
    }
    // Must stop the test here if creation succeeded, since the lines below read an error that
    // would not exist.
    ASSERT_FALSE(engine);
    EXPECT_EQ(engine.error().kind(), ErrorKind::InvalidPattern);
    EXPECT_EQ(engine.error().payload().substr(0, c.payload.size()), c.payload);
}

// The labels become part of the gtest test names, so within a suite they must be unique and hold
// only letters, digits and underscores. The "right_with_bad_regex" row shows that the expression
// is checked in package-name mode too, whatever the slash mode.
INSTANTIATE_TEST_SUITE_P(
    Configs, CreateTest,
    ::testing::Values(
        CreateCase{"defaults", [](NamingConfig&) {}, ""},
        CreateCase{"variables", [](NamingConfig& c) { c.mode = NamingMode::Variables; }, ""},
        CreateCase{"bad_regex", [](NamingConfig& c) { c.package_regex = "(?<camera>"; }, "Invalid package_regex: missing closing parenthesis"},
        CreateCase{"right_with_bad_regex", [](NamingConfig& c) { c.slash_mode = SlashMode::Right; c.package_regex = "("; },
                   "Invalid package_regex: "},
        CreateCase{"good_regex", [](NamingConfig& c) { c.package_regex = "(?<camera>C\\d+)"; }, ""}),
    [](const auto& test_info) { return test_info.param.label; });

// ---- package-name mode ----

struct PackageModeCase {
    std::string package;
    TrackType type;
    std::uint8_t number;
    Resolution resolution;
    // An empty Tweak keeps the defaults: package-name mode, the resolution marker on, and slash
    // parts combined with " - ".
    Tweak tweak;
    std::string expected;
};

class PackageModeTest : public ::testing::TestWithParam<PackageModeCase> {};

// The path is the same dummy for each row, because the expected name is built from the package
// name, the resolution marker and the track, then ".mxf". Track numbers are padded to two digits:
// 1 gives V01, 12 gives A12.
TEST_P(PackageModeTest, NamesFromThePackage) {
    const auto& c = GetParam();
    auto name = engine_with(c.tweak).generate_filename(make_file("/m/x.mxf", c.package, c.type, c.number), c.resolution);
    ASSERT_TRUE(name);
    EXPECT_EQ(*name, c.expected);
}

// Sets how a package name with '/' is reduced. The separator matters only to Combine; Left and
// Right keep a single part.
Tweak slash(SlashMode mode, std::string separator = " - ") {
    return [=](NamingConfig& c) { c.slash_mode = mode; c.slash_separator = separator; };
}
Tweak no_marker = [](NamingConfig& c) { c.res_marker = false; };

// UnknownRes leaves the marker out altogether, giving "Clip1_V01.mxf" with a single underscore. In
// the "Take" row '*' and '?' become two underscores and the one before the track makes three. The
// row with a NUL passes the length 8 explicitly, since a plain literal would end at "Clip".
INSTANTIATE_TEST_SUITE_P(
    Names, PackageModeTest,
    ::testing::Values(
        PackageModeCase{"Clip1", TrackType::Video, 1, Resolution::HiRes, {}, "Clip1_Hi_V01.mxf"},
        PackageModeCase{"Clip1", TrackType::Video, 1, Resolution::LoRes, {}, "Clip1_Lo_V01.mxf"},
        PackageModeCase{"Clip1", TrackType::Video, 1, Resolution::UnknownRes, {}, "Clip1_V01.mxf"},
        PackageModeCase{"Clip1", TrackType::Video, 1, Resolution::HiRes, no_marker, "Clip1_V01.mxf"},
        PackageModeCase{"Clip1", TrackType::Audio, 12, Resolution::LoRes, {}, "Clip1_Lo_A12.mxf"},
        PackageModeCase{"Clip1 / Cam A", TrackType::Video, 1, Resolution::HiRes, slash(SlashMode::Left), "Clip1_Hi_V01.mxf"},
        PackageModeCase{"Clip1 / Cam A", TrackType::Video, 1, Resolution::UnknownRes, slash(SlashMode::Right), "Cam A_V01.mxf"},
        PackageModeCase{"Clip1 / Cam A", TrackType::Video, 1, Resolution::UnknownRes, slash(SlashMode::Combine, "+"), "Clip1+Cam A_V01.mxf"},
        PackageModeCase{"Clip1 / Cam A", TrackType::Video, 1, Resolution::UnknownRes, {}, "Clip1 - Cam A_V01.mxf"},
        // Only '/' and spaces: used unchanged, then sanitised.
        PackageModeCase{" / / ", TrackType::Video, 1, Resolution::UnknownRes, {}, " - - _V01.mxf"},
        PackageModeCase{"Take \"1\" 10:22*?", TrackType::Video, 1, Resolution::UnknownRes, {}, "Take '1' 10-22___V01.mxf"},
        PackageModeCase{std::string("Clip\0One", 8), TrackType::Video, 1, Resolution::UnknownRes, {}, "Clip_One_V01.mxf"}));

// ---- variables mode ----

struct VariablesCase {
    std::string label;
    // A whole file rather than just a package name, because rows also vary the header date, the
    // timecode and the identifier.
    MxfFile file;
    Resolution resolution;
    Tweak tweak;
    std::string expected;
};

class VariablesTest : public ::testing::TestWithParam<VariablesCase> {};

// After substitution, runs of underscores shrink to one and those at the ends of the stem go, so
// empty values leave no gaps. A pattern without {track} gets the track appended:
// "{prefix}{project}_{rx}" shrinks to nothing and ends as "_A01.mxf". A short extension is set
// aside first, so "_A01_.mov" becomes "A01.mov" and then gains ".mxf"; ".backup_" is too long for
// that and is cleaned as part of the stem.
TEST_P(VariablesTest, FillsThePattern) {
    const auto& c = GetParam();
    auto name = engine_with(c.tweak).generate_filename(c.file, c.resolution);
    ASSERT_TRUE(name) << name.error().display();
    EXPECT_EQ(*name, c.expected);
}

// With no header date or timecode by default, those values must come from the package name, which
// is what most date and timecode rows test. The identifier is fixed, as these rows do not use it.
MxfFile package_audio(std::string package, std::optional<std::string> last_modified = std::nullopt,
                      std::optional<std::string> timecode = std::nullopt) {
    return make_file("/m/a.mxf", std::move(package), TrackType::Audio, 1, std::move(last_modified),
                     std::move(timecode), "0A1B2C3D");
}

// Six roles for six '_' parts. "SHOW_S01_0314_CAMB_10:22:33_4" fits, so the camera is the fourth
// part, CAMB. "A001_C003_0314_10h22m33s-2" has only four parts, so the convention is dropped for
// that name and the default reading supplies camera C003 and take 2.
const NameConvention kShowConvention{U'_', {SegmentRole::Project, SegmentRole::Series, SegmentRole::Date,
                                           SegmentRole::Camera, SegmentRole::Timecode, SegmentRole::Take}};
// A fitting convention wins even when its value comes out empty: timecode "xx" has no digits, so
// "{timecode_in}x" gives "x" rather than falling back to another source.
Tweak with_convention(NameConvention convention) {
    return [convention](NamingConfig& c) { c.convention = convention; };
}

// An expression's group behaves differently from a convention here: an empty camera group falls
// back to the default reading, so "(?<camera>Z*)" still yields CAM. The group called prefix fills
// {package_prefix}, as AB in the "regex_groups" row. For {original_8} the cuts apply in turn,
// first then last: "A001_C003" keeps "A001_C", then "1_C". They count characters, so keeping two
// of "ÉÉ" text takes four bytes.
INSTANTIATE_TEST_SUITE_P(
    Patterns, VariablesTest,
    ::testing::Values(
        VariablesCase{"worked_example", worked_example_audio(), Resolution::LoRes,
                      variables("{prefix}_{date}_{camera}_{resolution}_{track}"), "240314_C003_LoRes_A01.mxf"},
        VariablesCase{"everything_empty", worked_example_audio(), Resolution::LoRes, variables("{prefix}{project}_{rx}"), "_A01.mxf"},
        VariablesCase{"track_appended", worked_example_audio(), Resolution::LoRes, variables("{date}"), "240314_A01.mxf"},
        VariablesCase{"prefix", worked_example_audio(), Resolution::HiRes,
                      variables("{prefix}_{package_prefix}_{take}", [](NamingConfig& c) { c.prefix = "SHOW"; }), "SHOW_A001_A01.mxf"},
        // Extension and underscore clean-up.
        VariablesCase{"mxf_kept_once", worked_example_audio(), Resolution::LoRes, variables("__{camera}___{track}__.mxf"), "C003_A01.mxf"},
        VariablesCase{"trailing_mxf_dropped_before_track", worked_example_audio(), Resolution::LoRes, variables("{camera}.mxf.mxf"), "C003_A01.mxf"},
        VariablesCase{"long_extension_is_stem", worked_example_audio(), Resolution::LoRes, variables("_{camera}.backup_"), "C003.backup_A01.mxf"},
        VariablesCase{"short_extension_kept", worked_example_audio(), Resolution::LoRes, variables("_{track}_.mov"), "A01.mov.mxf"},
        VariablesCase{"leading_dot_extension", worked_example_audio(), Resolution::LoRes, variables(".{track}"), ".A01.mxf"},
        VariablesCase{"upper_case_mxf_is_not_mxf", worked_example_audio(), Resolution::LoRes, variables("{track}.MXF"), "A01.MXF.mxf"},
        // Dates.
        VariablesCase{"date_with_T", package_audio("X", "2024-03-14T10:22:33"), Resolution::HiRes, variables("{date}_{track}"), "240314_A01.mxf"},
        VariablesCase{"date_four_digit_year", package_audio("X", "2024-03-14 10:22:33.000"), Resolution::HiRes,
                      variables("{date}_{track}", [](NamingConfig& c) { c.date_format = "YYYY-MM-DD"; }), "2024-03-14_A01.mxf"},
        VariablesCase{"no_dashes_no_date", package_audio("A_B_0314_1", "20240314 10:22:33"), Resolution::HiRes,
                      variables("{date}_{track}"), "A01.mxf"},
        VariablesCase{"short_pieces_no_date", package_audio("A_B_0314_1", "2024-3-14"), Resolution::HiRes,
                      variables("{date}_{track}"), "A01.mxf"},
        VariablesCase{"package_date_without_year", package_audio("A_B_0314_1"), Resolution::HiRes,
                      variables("{date}_{track}", [](NamingConfig& c) { c.date_format = "MM-DD"; }), "03-14_A01.mxf"},
        VariablesCase{"package_date_must_be_digits", package_audio("A_B_03x4_1"), Resolution::HiRes,
                      variables("{date}_{track}", [](NamingConfig& c) { c.date_format = "MM-DD"; }), "A01.mxf"},
        VariablesCase{"convention_date_as_is", package_audio("SHOW_S01_2024.03.14_CAMB_10:22:33_4"), Resolution::HiRes,
                      variables("{date}_{track}", with_convention(kShowConvention)), "2024.03.14_A01.mxf"},
        // Timecodes.
        VariablesCase{"header_timecode", package_audio("SHOW_S01_0314_CAMB_10:22:33_4", std::nullopt, "10223300"), Resolution::HiRes,
                      variables("{timecode_in}", with_convention(kShowConvention)), "10223300_A01.mxf"},
        VariablesCase{"convention_timecode_digits", package_audio("SHOW_S01_0314_CAMB_10:22:33_4"), Resolution::HiRes,
                      variables("{timecode_in}", with_convention(kShowConvention)), "102233_A01.mxf"},
        VariablesCase{"convention_timecode_empty_still_used", package_audio("SHOW_S01_0314_CAMB_xx_4"), Resolution::HiRes,
                      variables("{timecode_in}x", with_convention(kShowConvention)), "x_A01.mxf"},
        VariablesCase{"package_timecode_cleaned", package_audio("A001_C003_0314_10h22m33s"), Resolution::HiRes,
                      variables("{timecode_in}"), "102233_A01.mxf"},
        // The convention's fields and precedence over the default reading.
        VariablesCase{"convention_fields", package_audio("SHOW_S01_0314_CAMB_10:22:33_4"), Resolution::HiRes,
                      variables("{project}_{series}_{camera}_{take}_{package_prefix}", with_convention(kShowConvention)),
                      "SHOW_S01_CAMB_4_SHOW_A01.mxf"},
        VariablesCase{"convention_misfit_falls_back", package_audio("A001_C003_0314_10h22m33s-2"), Resolution::HiRes,
                      variables("{project}_{camera}_{take}_{package_prefix}", with_convention(kShowConvention)),
                      "C003_2_A001_A01.mxf"},
        VariablesCase{"rx", package_audio("SHOW-RX12"), Resolution::HiRes,
                      variables("{rx}", with_convention(NameConvention{U'-', {SegmentRole::Ignore, SegmentRole::Rx}})), "RX12_A01.mxf"},
        // The expression's named groups.
        VariablesCase{"regex_groups", package_audio("AB12_T3"), Resolution::HiRes,
                      variables("{camera}-{take}-{package_prefix}-{group}",
                                [](NamingConfig& c) { c.package_regex = "^(?<prefix>[A-Z]+)(?<camera>\\d+)_(?<take>T\\d+)(?<group>x*)"; }),
                      "12-T3-AB-_A01.mxf"},
        VariablesCase{"regex_empty_group_falls_back", package_audio("X_CAM_0314_1"), Resolution::HiRes,
                      variables("{camera}", [](NamingConfig& c) { c.package_regex = "(?<camera>Z*)"; }), "CAM_A01.mxf"},
        VariablesCase{"regex_match_anywhere", package_audio("X_CAM_0314_1"), Resolution::HiRes,
                      variables("{group}", [](NamingConfig& c) { c.package_regex = "(?<group>\\d{4})"; }), "0314_A01.mxf"},
        VariablesCase{"convention_camera_beats_regex", package_audio("SHOW_S01_0314_CAMB_1_2"), Resolution::HiRes,
                      variables("{camera}", [](NamingConfig& c) { c.convention = kShowConvention; c.package_regex = "(?<camera>S\\d+)"; }),
                      "CAMB_A01.mxf"},
        // {original_8} and its cuts.
        VariablesCase{"original_8_default", worked_example_audio(), Resolution::HiRes, variables("{original_8}"), "A001_C003_A01.mxf"},
        VariablesCase{"original_8_cut", worked_example_audio(), Resolution::HiRes,
                      variables("{original_8}", [](NamingConfig& c) { c.original_keep_first = 6; c.original_keep_last = 3; }), "1_C_A01.mxf"},
        VariablesCase{"original_8_cut_counts_characters", package_audio("\u00C9\u00C9_\u00C9\u00C9_0314_1"), Resolution::HiRes,
                      variables("{original_8}", [](NamingConfig& c) { c.original_keep_last = 2; }), "\u00C9\u00C9_A01.mxf"},
        VariablesCase{"original_8_regex", worked_example_audio(), Resolution::HiRes,
                      variables("{original_8}", [](NamingConfig& c) { c.package_regex = "(?<original_8>\\d+_C)"; }), "001_C_A01.mxf"},
        VariablesCase{"original_8_unset_group_falls_back", worked_example_audio(), Resolution::HiRes,
                      variables("{original_8}", [](NamingConfig& c) { c.package_regex = "(?<original_8>A001C)?"; }), "A001_C003_A01.mxf"},
        // Resolution, package name, uuid.
        VariablesCase{"resolution_off", worked_example_audio(), Resolution::HiRes,
                      variables("{resolution}_{track}", [](NamingConfig& c) { c.resolution_variable = false; }), "A01.mxf"},
        VariablesCase{"unknown_resolution", worked_example_audio(), Resolution::UnknownRes, variables("{resolution}"), "UnknownRes_A01.mxf"},
        VariablesCase{"package_name_last_part", package_audio("Clip1 / Cam A"), Resolution::HiRes,
                      variables("{package_name}_{track}", slash(SlashMode::Left)), "Cam A_A01.mxf"},
        VariablesCase{"uuid", worked_example_audio(), Resolution::HiRes, variables("{track}.{uuid}"), "A01.5A3C1B2D.mxf"},
        VariablesCase{"no_uuid", make_file("/m/a.mxf", "X", TrackType::Audio, 1), Resolution::HiRes, variables("{uuid}_{track}"), "A01.mxf"},
        // Substitution order: later placeholders inside a value are replaced, earlier ones and
        // unknown ones stay.
        VariablesCase{"value_with_later_placeholder", worked_example_audio(), Resolution::HiRes,
                      variables("{prefix}_{track}", [](NamingConfig& c) { c.prefix = "{camera}"; }), "C003_A01.mxf"},
        VariablesCase{"value_with_earlier_placeholder", package_audio("X_{prefix}_0314_1"), Resolution::HiRes,
                      variables("{camera}_{track}", [](NamingConfig& c) { c.prefix = "P"; }), "{prefix}_A01.mxf"},
        VariablesCase{"unknown_placeholder_kept", worked_example_audio(), Resolution::HiRes, variables("{foo}_{track"), "{foo}_{track_A01.mxf"},
        VariablesCase{"sanitised", worked_example_audio(), Resolution::HiRes,
                      variables("{prefix}_{track}", [](NamingConfig& c) { c.prefix = "a/b:c"; }), "a-b-c_A01.mxf"}),
    [](const auto& test_info) { return test_info.param.label; });

// The missing pattern is reported when a name is asked for, after the engine has been created
// without complaint. Comparing the whole Error fixes both its kind and its text.
TEST(NamingEngine, VariablesModeWithoutPatternFails) {
    auto engine = engine_with([](NamingConfig& c) { c.mode = NamingMode::Variables; });
    auto name = engine.generate_filename(worked_example_audio(), Resolution::HiRes);
    ASSERT_FALSE(name);
    EXPECT_EQ(name.error(), Error::invalid_pattern("Pattern required for variables mode"));
    // Package-name mode never needs one.
    EXPECT_TRUE(engine_with({}).generate_filename(worked_example_audio(), Resolution::HiRes));
}

// ---- slash resolution ----

struct SlashCase {
    std::string name;
    SlashMode mode;
    // In variables mode the slash mode is ignored and the last part is taken: "Clip1 / Cam A" with
    // Left gives "Cam A".
    bool variables;
    std::string expected;
};

class SlashTest : public ::testing::TestWithParam<SlashCase> {};

TEST_P(SlashTest, ResolvesThePackageName) {
    const auto& c = GetParam();
    // Capturing by reference is enough here, unlike in the table helpers, because engine_with runs
    // the tweak before it returns.
    auto engine = engine_with([&](NamingConfig& config) {
        config.slash_mode = c.mode;
        config.slash_separator = "-";
        if (c.variables) config.mode = NamingMode::Variables;
    });
    EXPECT_EQ(engine.resolve_package_name(c.name), c.expected);
}

// The name is split at '/', each part is trimmed, and empty parts are dropped before one is
// chosen. So "Clip1/" with Right gives "Clip1", not an empty string. Trimming knows Unicode white
// space such as U+00A0 and U+3000, but only at the ends of a part: the U+2009 inside "Cam A"
// stays. A byte that is not UTF-8 passes through.
INSTANTIATE_TEST_SUITE_P(
    Names, SlashTest,
    ::testing::Values(
        SlashCase{"Clip1 / Cam A", SlashMode::Left, false, "Clip1"}, SlashCase{"Clip1 / Cam A", SlashMode::Right, false, "Cam A"},
        SlashCase{"Clip1 / Cam A", SlashMode::Combine, false, "Clip1-Cam A"}, SlashCase{"Clip1 / Cam A", SlashMode::Left, true, "Cam A"},
        SlashCase{"  Clip1  ", SlashMode::Left, false, "  Clip1  "},          // no '/': untouched
        SlashCase{"a//b/ /c", SlashMode::Combine, false, "a-b-c"},             // empty parts dropped
        SlashCase{"Clip1/", SlashMode::Right, false, "Clip1"},
        SlashCase{" / / ", SlashMode::Combine, false, " / / "},                 // nothing left: unchanged
        SlashCase{"/", SlashMode::Left, true, "/"},
        SlashCase{"\u00A0Clip1\u3000/\tCam\u2009A\u2028", SlashMode::Combine, false, "Clip1-Cam\u2009A"},
        SlashCase{"\u200BClip1 / B", SlashMode::Left, false, "\u200BClip1"},   // zero width space is not white space
        SlashCase{"\xFF / B", SlashMode::Left, false, "\xFF"}));

// ---- camera and audio labels ----

NamingConfig labelled_config(bool use_labels) {
    // Labels are keyed by camera key, then by track identifier. The camera read from the name is
    // first mapped to its key, C003 to CamA; C009 has no mapping and serves as its own key. The
    // V01 entry is there to show that a video track ignores a label even when one matches.
    NamingConfig config;
    config.audio_labels["CamA"]["A02"] = "BOOM";
    config.audio_labels["CamA"]["V01"] = "NOPE";
    config.audio_labels["C009"]["A01"] = "LAV";
    config.audio_camera_keys["C003"] = "CamA";
    config.use_audio_labels = use_labels;
    return config;
}

// Follows one lookup: package name to camera C003, to key CamA, to the label for A02, which is put
// before the track as "BOOM_A02". The label also reaches the finished name in package-name mode.
TEST(NamingEngine, AudioLabelsFollowTheMappedCameraKey) {
    auto engine = *NamingEngine::create(labelled_config(true));
    auto audio2 = worked_example_audio(2);
    EXPECT_EQ(engine.camera_for(audio2), "CamA");
    EXPECT_EQ(engine.audio_track_identifier(audio2), "BOOM_A02");
    EXPECT_EQ(engine.audio_track_identifier(worked_example_audio(1)), "A01");  // no label for A01
    EXPECT_EQ(*engine.generate_filename(audio2, Resolution::HiRes), "A001_C003_0314_10h22m33s_Hi_BOOM_A02.mxf");

    auto video = make_file("/m/v.mxf", "A001_C003_0314_10h22m33s", TrackType::Video, 1);
    EXPECT_EQ(engine.audio_track_identifier(video), "V01");  // video never gets a label

    // Unmapped camera keys are looked up as they are.
    auto c009 = make_file("/m/b.mxf", "A001_C009_0314_1", TrackType::Audio, 1);
    EXPECT_EQ(engine.camera_for(c009), "C009");
    EXPECT_EQ(engine.audio_track_identifier(c009), "LAV_A01");
}

// The mapped key serves the label lookup only. {camera} prints C003 while {track} carries the
// label that was found under CamA.
TEST(NamingEngine, CameraVariableShowsTheCameraNotItsKey) {
    auto config = labelled_config(true);
    config.mode = NamingMode::Variables;
    config.pattern = "{camera}_{track}";
    auto engine = *NamingEngine::create(config);
    EXPECT_EQ(*engine.generate_filename(worked_example_audio(2), Resolution::HiRes), "C003_BOOM_A02.mxf");
}

// The switch affects labels alone; camera_for still returns the mapped key.
TEST(NamingEngine, LabelsUnusedWhenSwitchedOff) {
    auto engine = *NamingEngine::create(labelled_config(false));
    EXPECT_EQ(engine.audio_track_identifier(worked_example_audio(2)), "A02");
    EXPECT_EQ(engine.camera_for(worked_example_audio(2)), "CamA");
}

// A convention beats the expression, and the expression beats the default reading. "Clip1" offers
// none of the three, so the result is nullopt rather than an empty string.
TEST(NamingEngine, CameraPrecedence) {
    EXPECT_EQ(engine_with({}).camera_for(make_file("/m/a.mxf", "Clip1")), std::nullopt);
    EXPECT_EQ(engine_with({}).camera_for(make_file("/m/a.mxf", "P_C1_0314_1")), "C1");
    auto regex = [](NamingConfig& c) { c.package_regex = "cam(?<camera>\\d)"; };
    EXPECT_EQ(engine_with(regex).camera_for(make_file("/m/a.mxf", "Clip_cam7")), "7");
    // The default reading would find C1 in this name, so 7 proves that the expression comes first.
    EXPECT_EQ(engine_with(regex).camera_for(make_file("/m/a.mxf", "P_C1_0314_cam7")), "7");
    // Both sources match "B-cam7": the convention gives B and the expression would give 7.
    auto both = [](NamingConfig& c) {
        c.package_regex = "cam(?<camera>\\d)";
        c.convention = NameConvention{U'-', {SegmentRole::Camera, SegmentRole::Ignore}};
    };
    EXPECT_EQ(engine_with(both).camera_for(make_file("/m/a.mxf", "B-cam7")), "B");
    // The camera comes from the resolved name: the last part in variables mode.
    auto vars = variables("{camera}");
    // Here the '/' must be resolved first; only the last part, "P_C1_0314_1", is then read for a
    // camera.
    EXPECT_EQ(engine_with(vars).camera_for(make_file("/m/a.mxf", "X / P_C1_0314_1")), "C1");
}

// ---- text rules ----

TEST(ApplyDateFormat, ReplacesInOrder) {
    EXPECT_EQ(apply_date_format("YYMMDD", "2024", "03", "14"), "240314");
    EXPECT_EQ(apply_date_format("YYYY-MM-DD", "2024", "03", "14"), "2024-03-14");
    EXPECT_EQ(apply_date_format("DD.MM.YY", "2024", "03", "14"), "14.03.24");
    // Without a year the letters stay in the text. The engine's own {date} does not let them
    // through in the "no_dashes_no_date" row, where the same format ends up empty.
    EXPECT_EQ(apply_date_format("YYMMDD", std::nullopt, "03", "14"), "YY0314");
    EXPECT_EQ(apply_date_format("MMDD", std::nullopt, "03", "14"), "0314");
    // YYYY has to be replaced before YY. The other way round, "YYYYY" would turn into "2424Y".
    EXPECT_EQ(apply_date_format("YYYYY", "2024", "03", "14"), "2024Y");
}

struct SanitizeCase {
    std::string in;
    std::string out;
};

class SanitizeTest : public ::testing::TestWithParam<SanitizeCase> {};

TEST_P(SanitizeTest, ReplacesOnlyTheUnsafeCharacters) {
    EXPECT_EQ(sanitize_filename(GetParam().in), GetParam().out);
}

// ':' and both slashes become '-', a double quote becomes a single one, and the rest become '_',
// one for each character. Only the escape byte of "\x1b[1m" is replaced, and U+0080 is kept
// although it is a control character outside ASCII. In the last row the marks are first put in
// canonical order, dot below before dot above, and then compose to U+1E69. The x row composes with
// the dot above and leaves the dot below standing.
INSTANTIATE_TEST_SUITE_P(
    Names, SanitizeTest,
    ::testing::Values(SanitizeCase{"10:22", "10-22"}, SanitizeCase{"a*b?", "a_b_"},
                      SanitizeCase{"say \"hi\"", "say 'hi'"}, SanitizeCase{"a/b\\c", "a-b-c"},
                      SanitizeCase{"<a>|b", "_a__b"},
                      SanitizeCase{std::string("a\0b", 3), "a_b"},
                      // Every control character, newline and tab included, and DEL.
                      SanitizeCase{"A001\nC003\t\r\x01\x1b[1m\x1f\x7f.V01", "A001_C003____[1m__.V01"},
                      // Kept: spaces, leading dots, non-ASCII (also its continuation bytes).
                      SanitizeCase{" ..x \u00E9\u6F22\u0080 ", " ..x \u00E9\u6F22\u0080 "},
                      SanitizeCase{"", ""},
                      // Written in NFC: composed where a composed form exists, singletons mapped,
                      // bytes that are not UTF-8 kept (and not composed across).
                      SanitizeCase{"Cafe\u0301_V01.mxf", "Caf\u00E9_V01.mxf"},
                      SanitizeCase{"\u212B_A01", "\u00C5_A01"},
                      SanitizeCase{"\u1100\u1161\u11A8", "\uAC01"},
                      SanitizeCase{"e\xff\u0301", "e\xff\u0301"},
                      SanitizeCase{"x\u0323\u0307y", "\u1E8B\u0323y"},
                      SanitizeCase{"s\u0307\u0323", "\u1E69"}));

}  // namespace
}  // namespace vesk

namespace vesk {
namespace {

// The window's help and pattern warnings read the same table the engine replaces from: every
// placeholder listed is replaced in a name (whatever its value, nothing of it is left), and
// the warnings know exactly these.
TEST(Placeholders, EveryListedPlaceholderIsReplacedByTheEngineAndKnownToTheWarnings) {
    // This file has no header date, timecode or identifier, so several placeholders have an empty
    // value; they must still vanish from the name.
    const MxfFile file = make_file("/media/A001/A001C003_240314_R1AB.V01.4F2A11C0.mxf", "A001C003_240314_R1AB",
                                   TrackType::Video, 1);
    // Driven by the table itself, so a placeholder added there is tested without a change here.
    for (const Placeholder& p : listed_placeholders()) {
        // The letters on both sides keep the pattern from shrinking to nothing when the value is
        // empty: the name then starts with "xy".
        const std::string pattern = "x" + std::string(p.text) + "y";
        auto name = engine_with(variables(pattern)).generate_filename(file, Resolution::HiRes);
        ASSERT_TRUE(name) << p.text;
        EXPECT_EQ(name->find(p.text), std::string::npos) << p.text << " -> " << *name;
        EXPECT_TRUE(pattern_problems(pattern).empty()) << p.text;
    }
    // The counterpart to the loop: without a misspelt name that must be reported, a
    // pattern_problems that found nothing at all would pass.
    EXPECT_FALSE(pattern_problems("{camra}").empty());
}

}  // namespace
}  // namespace vesk
