#include <gtest/gtest.h>

#include "core/mxf/track.h"

namespace vesk {
namespace {

struct TrackCase {
    const char* name;
    TrackType type;
    int number;
    std::optional<std::string> uuid;
};

class TrackNames : public testing::TestWithParam<TrackCase> {};

TEST_P(TrackNames, ReadsLetterNumberAndIdentifier) {
    const auto& c = GetParam();
    auto track = parse_track_from_filename(c.name);
    ASSERT_TRUE(track) << track.error().display();
    EXPECT_EQ(track->track_type, c.type);
    EXPECT_EQ(track->track_number, c.number);
    EXPECT_EQ(track->uuid, c.uuid);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TrackNames,
    testing::Values(TrackCase{"CLIPV01.5A3C1B2D.mxf", TrackType::Video, 1, "5A3C1B2D"},
                    TrackCase{"CLIPA02.0123456789A.mxf", TrackType::Audio, 2, "0123456789A"},
                    // Twelve digits: the identifier is the last eleven.
                    TrackCase{"CLIPA02.0123456789AB.mxf", TrackType::Audio, 2, "123456789AB"},
                    // The extension test is case-sensitive.
                    TrackCase{"CLIPV01.5A3C1B2D.MXF", TrackType::Video, 1, std::nullopt},
                    // Leftmost match wins, even inside the clip name.
                    TrackCase{"A001C003_V01.5A3C1B2D.mxf", TrackType::Audio, 0, "5A3C1B2D"},
                    TrackCase{"CLIPV99.mxf", TrackType::Video, 99, std::nullopt},
                    TrackCase{"CLIPV00.abcdef12.mxf", TrackType::Video, 0, "abcdef12"},
                    // Seven hex digits are too few.
                    TrackCase{"CLIPA03.1234567.mxf", TrackType::Audio, 3, std::nullopt},
                    TrackCase{"Caméra_A12.5A3C1B2D.mxf", TrackType::Audio, 12, "5A3C1B2D"}));

TEST(TrackNames, NameWithoutTrackFails) {
    for (const char* name : {"clip_v01.mxf", "CLIPV1.mxf", "CLIP.mxf", ""}) {
        auto track = parse_track_from_filename(name);
        ASSERT_FALSE(track) << name;
        EXPECT_EQ(track.error().display(),
                  std::string("Failed to parse metadata: Cannot parse track info from filename: ") + name);
    }
}

TEST(TrackNames, NonAsciiDigitsMatchThePatternButAreNoNumber) {
    // Arabic-Indic digits one and two are decimal digits to a Unicode-aware pattern.
    auto track = parse_track_from_filename("CLIPV\u0661\u0662.mxf");
    ASSERT_FALSE(track);
    EXPECT_EQ(track.error().display(), "Failed to parse metadata: Invalid track number: invalid digit found in string");
}

TEST(TrackNames, IdentifierIsTrackIdentifierText) {
    EXPECT_EQ((TrackInfo{TrackType::Audio, 7, {}}).track_identifier(), "A07");
    EXPECT_EQ((TrackInfo{TrackType::Video, 0, {}}).track_identifier(), "V00");
}

}  // namespace
}  // namespace vesk
