#include <gtest/gtest.h>

#include <cerrno>

#include "core/error.h"
#include "core/mxf/track_info.h"
#include "core/result.h"

namespace vesk {
namespace {

TEST(Error, DisplayTextsCarryTheirKindPrefix) {
    struct Case {
        Error error;
        const char* text;
    } cases[] = {
        {Error::json("bad"), "JSON parsing error: bad"},
        {Error::database("locked"), "Project memory database error: locked"},
        {Error::metadata_parse("Invalid filename"), "Failed to parse metadata: Invalid filename"},
        {Error::mxf_native("x"), "MXF native parse failed: x"},
        {Error::invalid_pattern("Invalid naming mode: Variables"),
         "Invalid naming pattern: Invalid naming mode: Variables"},
        {Error::missing_field("PackageName"), "Missing required metadata field: PackageName"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.error.display(), c.text);
}

TEST(Error, IoErrorsNameTheSystemErrorAndItsNumber) {
    EXPECT_EQ(Error::io(ENOENT).display(), "IO error: No such file or directory (os error 2)");
    EXPECT_EQ(Error::io(std::make_error_code(std::errc::permission_denied)).display(),
              "IO error: Permission denied (os error 13)");
}

Result<int> half(int v) {
    if (v % 2) return fail(Error::invalid_pattern("odd"));
    return v / 2;
}
Result<int> quarter(int v) {
    int h = VESK_TRY(half(v));
    return VESK_TRY(half(h));
}

TEST(Result, TryPropagatesTheFirstError) {
    EXPECT_EQ(quarter(8).value(), 2);
    EXPECT_EQ(quarter(6).error().display(), "Invalid naming pattern: odd");
}

TEST(TrackInfo, IdentifierHasLetterAndTwoDigits) {
    EXPECT_EQ((TrackInfo{TrackType::Audio, 7, {}}).track_identifier(), "A07");
    EXPECT_EQ((TrackInfo{TrackType::Video, 0, {}}).track_identifier(), "V00");
    EXPECT_EQ((TrackInfo{TrackType::Audio, 12, {}}).track_identifier(), "A12");
}

}  // namespace
}  // namespace vesk
