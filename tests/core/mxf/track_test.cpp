#include <gtest/gtest.h>

#include <random>
#include <string>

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
                    // Camera clip names start with the camera letter and reel ("A001" holds
                    // "A00"): the last token before the identifier is the track.
                    TrackCase{"A001C003_V01.5A3C1B2D.mxf", TrackType::Video, 1, "5A3C1B2D"},
                    TrackCase{"A001C003_240314_R1AB.V01.5A3C1B2D.mxf", TrackType::Video, 1, "5A3C1B2D"},
                    TrackCase{"A001C003_240314_R1AB.A02.91A6E92A.mxf", TrackType::Audio, 2, "91A6E92A"},
                    TrackCase{"A001C003_240314_R1ABA01.91A6E92A.mxf", TrackType::Audio, 1, "91A6E92A"},
                    TrackCase{"B002C001_240315_R2CDV01.0C4D2A91.mxf", TrackType::Video, 1, "0C4D2A91"},
                    TrackCase{"B002C001_240315_R2CD.A12.0C4D2A91.mxf", TrackType::Audio, 12, "0C4D2A91"},
                    // Letter-and-digits runs inside the identifier are never the track.
                    TrackCase{"CLIPV01.5A12BC3D.mxf", TrackType::Video, 1, "5A12BC3D"},
                    TrackCase{"A001C003_V01.A0123456789.mxf", TrackType::Video, 1, "A0123456789"},
                    // No identifier: the last token of the whole name.
                    TrackCase{"A001C003_A02.mxf", TrackType::Audio, 2, std::nullopt},
                    // Long names, also with several-byte characters right before the identifier.
                    TrackCase{"A001C003_240314_R1AB_CAMERA_ORIGINAL_DAY_01.V01.5A3C1B2D.mxf", TrackType::Video, 1,
                               "5A3C1B2D"},
                    TrackCase{"Caméra_éèàù_A03.5A3C1B2D.mxf", TrackType::Audio, 3, "5A3C1B2D"},
                    // Digits running on into the identifier: the token begins before it.
                    TrackCase{"CLIPV015A3C1B2D.mxf", TrackType::Video, 1, "015A3C1B2D"},
                    TrackCase{"CLIPV99.mxf", TrackType::Video, 99, std::nullopt},
                    // "$" also matches before a final line feed.
                    TrackCase{"CLIPV01.5A3C1B2D.mxf\n", TrackType::Video, 1, "5A3C1B2D"},
                    TrackCase{"CLIPV00.abcdef12.mxf", TrackType::Video, 0, "abcdef12"},
                    // Seven hex digits are too few.
                    TrackCase{"CLIPA03.1234567.mxf", TrackType::Audio, 3, std::nullopt},
                    TrackCase{"Caméra_A12.5A3C1B2D.mxf", TrackType::Audio, 12, "5A3C1B2D"},
                    // Editing systems' identifier block: the track is the token before its dot,
                    // the uuid its first eight digits, whatever its digits hold.
                    TrackCase{"A001C003_240314_R1ABV01.DF338FB9_1F15001F15094V.mxf", TrackType::Video, 1, "DF338FB9"},
                    TrackCase{"A001C003_240314_R1ABA01.DF338FBA_1F15001F150A9A.mxf", TrackType::Audio, 1, "DF338FBA"},
                    TrackCase{"A001C003_240314_R1ABV01.4A12B3C9_4A12B3C9A0123V.mxf", TrackType::Video, 1, "4A12B3C9"},
                    TrackCase{"A001C003_240314_R1ABA02.A278EE58_0F910910C8A2FA.mxf", TrackType::Audio, 2, "A278EE58"},
                    TrackCase{"a001c003_240314_r1abA04.df338fbb_1f15001f150a9a.mxf", TrackType::Audio, 4, "df338fbb"},
                    // Without a trailing letter, and with a token before the clip name's end.
                    TrackCase{"Interview_A03.5C1E0A12_1F150A12.mxf", TrackType::Audio, 3, "5C1E0A12"},
                    TrackCase{"Scene 12 take 3V01.0A12A34B_A12A34.mxf", TrackType::Video, 1, "0A12A34B"}));

// Random identifier blocks in the editing-system form, their hexadecimal groups seeded with
// "A" and two digits in both cases of hex: the track and uuid come from outside the block.
TEST(TrackNames, EditingSystemBlocksNeverLendTheirDigits) {
    std::mt19937 random(20240314);
    const auto hex_group = [&](std::size_t length, bool lower) {
        static constexpr char upper_digits[] = "0123456789ABCDEF";
        static constexpr char lower_digits[] = "0123456789abcdef";
        std::string group;
        while (group.size() < length) {
            if (random() % 3 == 0 && group.size() + 3 <= length) {
                group += 'A';
                group += static_cast<char>('0' + random() % 10);
                group += static_cast<char>('0' + random() % 10);
            } else {
                group += (lower ? lower_digits : upper_digits)[random() % 16];
            }
        }
        return group;
    };
    for (int i = 0; i < 2000; ++i) {
        const bool video = i % 2 == 0;
        const bool lower = i % 4 >= 2;
        const unsigned number = video ? 1 : 1 + random() % 16;
        const std::string token = std::string(video ? "V" : "A") + (number < 10 ? "0" : "") + std::to_string(number);
        const std::string uuid = hex_group(8, lower);
        const std::string name = "A001C0" + std::to_string(10 + i % 90) + "_240314_R1AB" + token + "." + uuid + "_" +
                                 hex_group(12 + random() % 4, lower) + (video ? "V" : "A") + ".mxf";
        auto track = parse_track_from_filename(name);
        ASSERT_TRUE(track) << name;
        EXPECT_EQ(track->track_identifier(), token) << name;
        EXPECT_EQ(track->uuid, uuid) << name;
    }
}

TEST(TrackNames, NameWithoutTrackFails) {
    // The last: the only letter-and-digits run lies inside the identifier.
    for (const char* name : {"clip_v01.mxf", "CLIPV1.mxf", "CLIP.mxf", "", "clip_5A12BC3D.mxf"}) {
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
