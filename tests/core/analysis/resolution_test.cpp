/*
 * Checks how clips are classed as high or low resolution. A table of cases runs through one
 * parameterised test, each row giving a folder, an optional codec and an optional bit rate against
 * a fixed threshold of 100. The expected values pin the precedence: the last folder component
 * decides if it can, then the codec text, then the bit rate. Two plain tests cover the display
 * texts and the route from a file record to the same decision.
 */
#include <gtest/gtest.h>

#include "core/analysis/file_group.h"
#include "core/analysis/resolution.h"

namespace vesk {
namespace {

struct DetectCase {
    const char* folder;
    std::optional<std::string> codec;
    std::optional<std::uint64_t> bit_rate;
    Resolution expected;
};

class Detect : public testing::TestWithParam<DetectCase> {};

TEST_P(Detect, FolderThenCodecThenBitRate) {
    const auto& c = GetParam();
    // The rate is compared in whole millions: 100'999'999 counts as 100, which is not above the
    // threshold and gives LoRes, while 101'000'000 counts as 101 and gives HiRes.
    EXPECT_EQ(Resolution::detect(c.folder, c.codec, c.bit_rate, 100), c.expected)
        << c.folder << " " << c.codec.value_or("-") << " " << c.bit_rate.value_or(0);
}

// An absent clue is not a low one: "neutral" with neither codec nor rate expects UnknownRes,
// whereas "/" with a rate of 5 expects LoRes.
const std::optional<std::string> no_codec;
const std::optional<std::uint64_t> no_rate;

INSTANTIATE_TEST_SUITE_P(
    Cases, Detect,
    testing::Values(
        DetectCase{"media/Proxy", no_codec, no_rate, Resolution::LoRes},
        DetectCase{"HIRES_CARD1", "DNxHD 36", 30'000'000, Resolution::HiRes},
        DetectCase{"Highlights_low", no_codec, no_rate, Resolution::HiRes},  // high words first
        DetectCase{"Workflow", "AVC-Intra 100", no_rate, Resolution::LoRes}, // "low" inside
        DetectCase{"Full Match", no_codec, 10, Resolution::HiRes},
        DetectCase{"media/proxy/clip1", "DNxHD 145", no_rate, Resolution::LoRes},  // only clip1 counts
        DetectCase{"media/proxy/clip1", "ProRes 422", 220'000'000, Resolution::HiRes},
        DetectCase{"lowres", no_codec, no_rate, Resolution::LoRes},
        DetectCase{"neutral", "DNxHD 145", 500'000'000, Resolution::LoRes},
        DetectCase{"neutral", "DNxHR HQ", no_rate, Resolution::LoRes},
        DetectCase{"neutral", "AVC-Intra 100", 10, Resolution::HiRes},
        DetectCase{"neutral", "h.264", no_rate, Resolution::HiRes},
        DetectCase{"neutral", "ProRes 422 HQ", 220'000'000, Resolution::HiRes},
        DetectCase{"neutral", "ProRes 422 Proxy", 45'000'000, Resolution::LoRes},
        DetectCase{"neutral", "ProRes", 100'999'999, Resolution::LoRes},  // 100 ≤ 100
        DetectCase{"neutral", "ProRes", 101'000'000, Resolution::HiRes},
        DetectCase{"neutral", "JPEG 2000", no_rate, Resolution::UnknownRes},
        DetectCase{"neutral", no_codec, no_rate, Resolution::UnknownRes},
        // No usable folder name: the other clues decide.
        DetectCase{".", no_codec, no_rate, Resolution::UnknownRes},
        DetectCase{"hires/..", no_codec, no_rate, Resolution::UnknownRes},
        DetectCase{"/", no_codec, 5, Resolution::LoRes},
        DetectCase{"a/hires/", no_codec, no_rate, Resolution::HiRes},
        DetectCase{"bad\xff_proxy", no_codec, 500'000'000, Resolution::HiRes}));

TEST(Resolution, DisplayTexts) {
    EXPECT_EQ(Resolution(Resolution::HiRes).display(), "HiRes");
    EXPECT_EQ(Resolution(Resolution::LoRes).display(), "LoRes");
    EXPECT_EQ(Resolution(Resolution::UnknownRes).display(), "UnknownRes");
}

TEST(Resolution, FileResolutionUsesTheParentFolder) {
    MxfFile file;
    file.path = "cards/proxy/CLIPV01.mxf";
    EXPECT_EQ(file_resolution(file, 100), Resolution::LoRes);
    file.path = "CLIPV01.mxf";  // no parent: "."
    file.metadata.bit_rate = 200'000'000;
    EXPECT_EQ(file_resolution(file, 100), Resolution::HiRes);
    // The rate counts as 200, above 100 but not above 300, so the threshold alone turns the answer
    // round.
    EXPECT_EQ(file_resolution(file, 300), Resolution::LoRes);
}

}  // namespace
}  // namespace vesk
