/*
 * Pins the texts and fields of Error, how Result hands errors up through callers, and the short
 * track identifiers. The error tests build values through the named factories, then check that
 * kind, system error number and path stay separate fields and are joined only when the text is
 * asked for. The expected system messages and numbers are those of Linux.
 */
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

TEST(Error, AnIoErrorKeepsItsNumberAndPathUntilShown) {
    const Error e = Error::io(ENOSPC, "/media/RAID/A001/rollback.vesk");
    EXPECT_EQ(e.kind(), ErrorKind::Io);
    EXPECT_EQ(e.os_error(), ENOSPC);
    EXPECT_EQ(e.path(), "/media/RAID/A001/rollback.vesk");
    EXPECT_EQ(e.payload(), "No space left on device (os error 28)");
    EXPECT_EQ(e.display(), "IO error: No space left on device (os error 28): /media/RAID/A001/rollback.vesk");
}

TEST(Error, BesideItsOwnPathTheTextLeavesThePathOut) {
    const std::filesystem::path clip = "/media/CARD/A001C003_240314_R1AB.V01.5A3C1B2D.mxf";
    // The path is dropped only when it equals the one passed in, for callers that already print
    // the file name next to the message.
    const Error e = Error::io(ENOENT, clip);
    EXPECT_EQ(e.display_beside(clip), "IO error: No such file or directory (os error 2)");
    // Beside another path the error still says which file it is about.
    EXPECT_EQ(e.display_beside("/media/CARD"), e.display());
    // An error that carries no path reads the same beside any file.
    EXPECT_EQ(Error::mxf_native("x").display_beside(clip), "MXF native parse failed: x");
}

TEST(Error, PathsThatAreNotUtf8AreShownWithReplacementCharacters) {
    // E9 opens a three-byte sequence that the text ends without finishing, so it becomes one
    // U+FFFD, the bytes EF BF BD.
    EXPECT_EQ(Error::io(EACCES, "/media/caf\xE9").display(),
              "IO error: Permission denied (os error 13): /media/caf\xEF\xBF\xBD");
}

TEST(Error, AFilesystemFailureKeepsItsCodeAndFirstPath) {
    const std::filesystem::filesystem_error failure("create_directories", "/home/u/.config/Quorelworks",
                                                    std::make_error_code(std::errc::read_only_file_system));
    const Error e = Error::io(failure);
    EXPECT_EQ(e.os_error(), EROFS);
    // The path comes from the exception's path1(), and the operation name "create_directories" is
    // not part of it.
    EXPECT_EQ(e.path(), "/home/u/.config/Quorelworks");
}

TEST(Error, ContextGoesBeforeTheCauseAndTheInnermostPathIsKept) {
    // The first with_path wins, so code nearest the failure names the file and outer layers can
    // add their folder without hiding it. Context is put in front of the message but after the
    // kind prefix, and the system error number survives the wrapping.
    Error e = Error(ErrorKind::MxfNative, "read error: ", EIO)
                  .with_context("MXF to RegXML conversion: ")
                  .with_path("/media/CARD/clip.mxf")
                  .with_path("/media/CARD");
    EXPECT_EQ(e.os_error(), EIO);
    EXPECT_EQ(e.display(), "MXF native parse failed: MXF to RegXML conversion: read error: "
                           "Input/output error (os error 5): /media/CARD/clip.mxf");
}

TEST(Error, RefusedSettingsHaveTheirOwnKindButTheFamiliarText) {
    const Error e = Error::invalid_setting("Invalid operation: rename (expected copy or move)");
    // Callers can tell a refused setting from a bad pattern by the kind alone, since the displayed
    // prefix is the same for both.
    EXPECT_EQ(e.kind(), ErrorKind::InvalidSetting);
    EXPECT_EQ(e.display(), "Invalid naming pattern: Invalid operation: rename (expected copy or move)");
}

// Fails on odd input, which lets quarter below stop at either of its two calls.
Result<int> half(int v) {
    if (v % 2) return fail(Error::invalid_pattern("odd"));
    return v / 2;
}
Result<int> quarter(int v) {
    // VESK_TRY is used as an expression: it yields the value on success and returns the error from
    // the enclosing function on failure, so that function must itself return a Result.
    int h = VESK_TRY(half(v));
    return VESK_TRY(half(h));
}

TEST(Result, TryPropagatesTheFirstError) {
    EXPECT_EQ(quarter(8).value(), 2);
    // half(6) gives 3, then half(3) fails, so the error comes from the second call, inside the
    // return statement.
    EXPECT_EQ(quarter(6).error().display(), "Invalid naming pattern: odd");
}

TEST(TrackInfo, IdentifierHasLetterAndTwoDigits) {
    // Numbers below ten are padded with a zero, so 7 gives "A07" and 0 gives "V00".
    EXPECT_EQ((TrackInfo{TrackType::Audio, 7, {}}).track_identifier(), "A07");
    EXPECT_EQ((TrackInfo{TrackType::Video, 0, {}}).track_identifier(), "V00");
    EXPECT_EQ((TrackInfo{TrackType::Audio, 12, {}}).track_identifier(), "A12");
}

}  // namespace
}  // namespace vesk
