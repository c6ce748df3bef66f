/*
 * Names the same files through GroupNamer::name and through NamingEngine::generate_filename and
 * requires equal results over a grid of settings, packages, resolutions and file metadata. Each
 * setup is a function that edits a default config; the main loop makes one engine per setup, one
 * namer per package and resolution, and passes a whole set of files through that namer. Much of
 * the input carries braces, half placeholders or control bytes, since text prepared ahead for a
 * group could go wrong exactly there. A last test gives a namer a file from a different package.
 */
#include <gtest/gtest.h>

#include <functional>

#include "core/naming/naming_engine.h"
#include "tests/core/naming/naming_test_support.h"

namespace vesk {
namespace {

// A group's namer works the shared part of its names out once; whatever the settings, the
// package name and the file, its answer must be generate_filename's, byte for byte.

struct NamingSetup {
    // Printed when a comparison fails, as the tweak itself cannot be shown.
    std::string label;
    std::function<void(NamingConfig&)> tweak;
};

// Both arguments are captured by value because the returned function outlives this call. The extra
// tweak runs last, so it can override what was set before it, and it is tested first because
// calling an empty std::function throws.
std::function<void(NamingConfig&)> pattern(std::string text, std::function<void(NamingConfig&)> more = {}) {
    return [text, more](NamingConfig& c) {
        c.mode = NamingMode::Variables;
        c.pattern = text;
        if (more) more(c);
    };
}

void labels(NamingConfig& c) {
    c.use_audio_labels = true;
    c.audio_labels["C003"]["A01"] = "BOOM";
    c.audio_labels["C003"]["A12"] = "{uuid}";  // a label that reads like a placeholder
    c.audio_labels["CAMB"]["A01"] = "LAV}";
    c.audio_camera_keys["CAMB9"] = "C003";
}

// Fits packages of exactly six segments, such as SHOW_S01_0314_CAMB_10:22:33_4. The four segments
// of A001_C003_0314_10h22m33s do not match it, so the convention setup covers the misfit as well.
const NameConvention kShow{U'_', {SegmentRole::Project, SegmentRole::Series, SegmentRole::Date,
                                  SegmentRole::Camera, SegmentRole::Timecode, SegmentRole::Take}};

// Several patterns make a placeholder appear only after a value has been filled in. With an empty
// date, "{ca{date}mera}" closes up to "{camera}"; with an empty timecode, "{{timecode_in}uuid}"
// becomes "{uuid}". A namer that fills in the group's values before the file's must still end with
// the same text as a run over the whole pattern.
const std::vector<NamingSetup>& naming_setups() {
    static const std::vector<NamingSetup> all = {
        {"package_name", [](NamingConfig&) {}},
        {"package_name_no_marker", [](NamingConfig& c) { c.res_marker = false; }},
        {"package_name_left", [](NamingConfig& c) { c.slash_mode = SlashMode::Left; }},
        {"package_name_combine", [](NamingConfig& c) { c.slash_separator = "{track}"; }},
        {"package_name_labels", labels},
        {"default_pattern", pattern("{prefix}_{date}_{camera}_{resolution}_{track}", [](NamingConfig& c) { c.prefix = "SHOW"; })},
        {"uuid", pattern("{uuid}")},
        {"every_per_file_value", pattern("{timecode_in}-{date}-{uuid}-{track}.mov")},
        {"everything", pattern("{prefix}{date}{timecode_in}{camera}{project}{series}{rx}{group}{package_prefix}{take}"
                               "{original_8}{resolution}{package_name}{track}{uuid}")},
        {"package_values", pattern("{original_8}_{take}_{group}_{package_prefix}_{package_name}",
                                   [](NamingConfig& c) { c.original_keep_first = 3; })},
        {"placeholder_across_a_value", pattern("{ca{date}mera}_{ori{uuid}ginal_8}")},
        {"placeholder_across_two_values", pattern("{ca{date}{timecode_in}mera}")},
        {"placeholder_after_a_value", pattern("{{timecode_in}uuid}")},
        {"unknown_placeholder", pattern("{unknown}_{uuid}")},
        {"unclosed", pattern("}{track}{")},
        {"package_name_holding_placeholders", pattern("{package_name}")},
        {"date_format_with_placeholder", pattern("{date}_{uuid}", [](NamingConfig& c) { c.date_format = "YY{camera}MM"; })},
        {"date_format_long", pattern("{date}", [](NamingConfig& c) { c.date_format = "DD.MM.YYYY YYYYY MYYYYM"; })},
        {"date_format_empty", pattern("_{date}_{uuid}", [](NamingConfig& c) { c.date_format = ""; })},
        {"prefix_with_placeholder", pattern("{prefix}", [](NamingConfig& c) { c.prefix = "{uuid}{da"; })},
        {"prefix_with_mark", pattern("{prefix}{uuid}", [](NamingConfig& c) { c.prefix = "P\x01" "0Q"; })},
        {"pattern_with_mark", pattern("\x01" "2{track}")},
        {"no_resolution", pattern("{resolution}_{uuid}", [](NamingConfig& c) { c.resolution_variable = false; })},
        {"convention", pattern("{project}_{series}_{date}_{camera}_{timecode_in}_{take}",
                               [](NamingConfig& c) { c.convention = kShow; })},
        {"regex", pattern("{group}_{camera}_{original_8}_{uuid}",
                          [](NamingConfig& c) { c.package_regex = "(?<group>[A-Z]+)(?<camera>\\d+)?"; })},
        {"variables_labels", pattern("{camera}_{track}", labels)},
        {"no_pattern", [](NamingConfig& c) { c.mode = NamingMode::Variables; }},
    };
    return all;
}

// The literal with \x01 is written in two pieces because a hex escape takes in every hex digit
// that follows: unsplit, "\x011Q" would start with the single character 0x11. "{ca" and "mera}"
// are halves of a placeholder that only mean something once joined to other text.
const std::vector<std::string> kPackages = {
    "A001_C003_0314_10h22m33s", "SHOW_S01_0314_CAMB_10:22:33_4", "SHOW_S01_0314_CAMB9_10:22:33_4", "Clip1 / Cam A",
    "X{track}Y{uuid}", "P\x01" "1Q", "", "{ca", "mera}",
};

// Files of one package: video and audio tracks, with and without the header's date, timecode
// and identifier, some holding braces.
std::vector<MxfFile> files_of(const std::string& package) {
    // Every combination is made: 5 tracks, 8 dates, 5 timecodes and 3 identifiers give 600 files
    // for a package.
    std::vector<MxfFile> files;
    // 0 and 255 are the ends of the uint8_t range, and 255 takes three digits where the others fit
    // in two.
    const std::pair<TrackType, std::uint8_t> tracks[] = {
        {TrackType::Video, 1}, {TrackType::Audio, 1}, {TrackType::Audio, 12}, {TrackType::Audio, 255}, {TrackType::Audio, 0}};
    // Some dates contain the letters of a date format, so a piece already filled in could be
    // mistaken for one still to be replaced.
    const std::optional<std::string> dates[] = {std::nullopt, "2024-03-14 10:22:33.000", "2024-03-14T10:22", "14.03.2024",
                                                "2024-03-14-09", "YYYY-MM-DD", "20D4-M3-Y4", "\x01" "024-03-14"};
    // An empty timecode is a different case from a missing one, so both are listed.
    const std::optional<std::string> timecodes[] = {std::nullopt, "10223300", "", "{uuid}", "}"};
    const std::optional<std::string> uuids[] = {std::nullopt, "5A3C1B2D", "{date}"};
    for (const auto& [type, number] : tracks)
        for (const auto& date : dates)
            for (const auto& timecode : timecodes)
                for (const auto& uuid : uuids)
                    files.push_back(test::make_file("/m/A001C003_240314_R1AB.V01.5A3C1B2D.mxf", package, type, number,
                                                    date, timecode, uuid));
    return files;
}

// Turns success and failure into comparable text, so the setup without a pattern must fail with
// the same message on both sides. The leading word keeps a name from ever equalling an error.
std::string outcome(const Result<std::string>& name) { return name ? "name " + *name : "error " + name.error().display(); }

TEST(GroupNamer, GivesTheNamesOfGenerateFilename) {
    for (const NamingSetup& setup : naming_setups()) {
        // Starts from the defaults for each setup, so that no tweak carries over into the next.
        NamingConfig config;
        setup.tweak(config);
        auto engine = NamingEngine::create(config);
        ASSERT_TRUE(engine) << setup.label;
        for (const std::string& package : kPackages) {
            const std::vector<MxfFile> files = files_of(package);
            for (Resolution resolution : {Resolution::HiRes, Resolution::LoRes, Resolution::UnknownRes}) {
                // Kept for all 600 files, so anything one file left behind in the namer would show
                // up in the names after it.
                const GroupNamer namer = engine->group_namer(package, resolution);
                // Stops at the first difference; the message then identifies the setup, package,
                // resolution and file.
                for (const MxfFile& file : files)
                    ASSERT_EQ(outcome(namer.name(file)), outcome(engine->generate_filename(file, resolution)))
                        << setup.label << ", package '" << package << "', " << resolution << ", track "
                        << file.track.track_identifier() << ", date " << file.metadata.last_modified.value_or("-")
                        << ", timecode " << file.metadata.timecode.value_or("-") << ", uuid "
                        << file.track.uuid.value_or("-");
            }
        }
    }
}

TEST(GroupNamer, NamesAFileOfAnotherPackageFromItsOwnName) {
    auto engine = NamingEngine::create(NamingConfig{.mode = NamingMode::Variables, .pattern = "{camera}_{uuid}"});
    ASSERT_TRUE(engine);
    // The namer is prepared for camera C003, but the file below belongs to a package with camera
    // C007.
    const GroupNamer namer = engine->group_namer("A001_C003_0314_10h22m33s", Resolution::HiRes);
    const MxfFile other = test::make_file("/m/b.mxf", "B002_C007_0314_10h22m33s", TrackType::Video, 1,
                                          std::nullopt, std::nullopt, "0A1B2C3D");
    // C007 comes from the file's own package. The pattern has no {track}, so _V01 is added at the
    // end.
    EXPECT_EQ(outcome(namer.name(other)), "name C007_0A1B2C3D_V01.mxf");
}

}  // namespace
}  // namespace vesk
