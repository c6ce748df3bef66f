// The rename-history dialog's words for a rename point: local time, and what undoing the run
// does to the files (names back for a move, copies deleted for a copy).
#include "gui/components/rename_point_text.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

namespace vesk::components {
namespace {

// The zone for the test's span, the caller's zone back afterwards.
class InZone {
public:
    // Sets the process-wide TZ variable; tzset() then makes the C library take up the new zone for
    // later local time conversions.
    explicit InZone(const char* zone) {
        // The comma keeps both assignments under the if. The value is copied before setenv runs,
        // since that call may invalidate the pointer getenv returned.
        if (const char* saved = std::getenv("TZ")) saved_ = saved, had_ = true;
        ::setenv("TZ", zone, 1);
        ::tzset();
    }
    ~InZone() {
        // A variable that was unset is removed again rather than set to an empty string, which the
        // C library would read as a zone setting of its own.
        if (had_) ::setenv("TZ", saved_.c_str(), 1); else ::unsetenv("TZ");
        ::tzset();
    }

private:
    std::string saved_;
    bool had_ = false;
};

TEST(RenamePointText, LocalTimesAndWhatUndoingTheRunDoes) {
    // A named local, so the zone holds until the last case has run. Berlin is one hour ahead of
    // UTC in December: 17:57:48Z is shown as 18:57, without seconds.
    InZone zone("Europe/Berlin");
    const RenamePointView move{.created_utc = "2026-12-31T17:57:48Z",
                               .operation = "move",
                               .sample_original = "A001C003_240314_R1AB.V01.DF338FB9.mxf",
                               .sample_current = "SHOW_0314_C003_V01.mxf",
                               .file_count = 3,
                               .undoable_count = 3};
    RenamePointView copy = move;
    copy.operation = "copy";
    // Taken from copy, not move, so it keeps the copy operation and lacks only the current name.
    RenamePointView copy_gone = copy;
    copy_gone.sample_current.clear();
    RenamePointView moved_gone = move;
    moved_gone.sample_current.clear();
    // file_count stays 3, so the text still counts 3 files while the undoable part gives way to
    // "undone already".
    RenamePointView undone = move;
    undone.undoable_count = 0;
    struct Case {
        const char* name;
        RenamePointView point;
        bool oldest;
        RenamePointText text;
    };
    // The oldest flag changes only the title, whose ending depends on the operation; the detail
    // line follows the operation, the current name and the undoable count.
    const Case cases[] = {
        {"the first rename", move, true,
         {"Before 31 Dec 2026, 18:57 — original names",
          "3 files (move, 3 undoable) · restores e.g. A001C003_240314_R1AB.V01.DF338FB9.mxf (currently SHOW_0314_C003_V01.mxf)"}},
        {"a later rename", move, false,
         {"Before 31 Dec 2026, 18:57",
          "3 files (move, 3 undoable) · restores e.g. A001C003_240314_R1AB.V01.DF338FB9.mxf (currently SHOW_0314_C003_V01.mxf)"}},
        {"a renamed file since moved away", moved_gone, false,
         {"Before 31 Dec 2026, 18:57",
          "3 files (move, 3 undoable) · restores e.g. A001C003_240314_R1AB.V01.DF338FB9.mxf (not on disk now)"}},
        {"a copy", copy, true,
         {"Before 31 Dec 2026, 18:57 — before the first copy",
          "3 files (copy, 3 undoable) · deletes the copies, e.g. SHOW_0314_C003_V01.mxf"}},
        {"a copy without a sample", copy_gone, false,
         {"Before 31 Dec 2026, 18:57", "3 files (copy, 3 undoable) · deletes the copies"}},
        {"undone already", undone, false, {"Before 31 Dec 2026, 18:57", "3 files (move) · undone already"}},
    };
    for (const Case& c : cases) EXPECT_EQ(rename_point_text(c.point, c.oldest), c.text) << c.name;
}

}  // namespace
}  // namespace vesk::components
