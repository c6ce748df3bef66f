// The safe-to-format verdict, case by case: each case changes one fact of a sound two-drive
// offload of a card (drive 1) to D1 (drive 2) and D2 (drive 3).
#include <gtest/gtest.h>

#include <functional>

#include "core/offload/safe_to_format.h"

namespace vesk::offload {
namespace {

// Builds the baseline every case starts from: the source is on device 1, the destinations are on
// devices 2 and 3, and each file has one verified copy per destination. Fields not set here keep
// their defaults, which must themselves count as sound, since the unchanged baseline is expected
// to give no reasons.
OffloadFacts sound_offload(std::size_t files = 12) {
    OffloadFacts facts;
    facts.destinations = {{"/mnt/D1", 2, true}, {"/mnt/D2", 3, true}};
    for (std::size_t i = 0; i < files; ++i)
        facts.files.push_back({"/media/CARD_01/A001C00" + std::to_string(i) + "_240314_R1AB.V01.mxf", 1,
                               {{0, true, ReadBackKind::direct}, {1, true, ReadBackKind::evicted}}, {}, true});
    return facts;
}

// An empty reasons list means the verdict must be safe; otherwise it holds the exact texts in the
// order they are reported.
struct Case {
    const char* name;
    std::function<void(OffloadFacts&)> change;
    std::vector<std::string> reasons;
};

TEST(SafeToFormat, EachShortcomingIsNamed) {
    const std::vector<Case> cases = {
        {"two verified copies on two other drives", [](OffloadFacts&) {}, {}},
        {"one destination only",
         [](OffloadFacts& f) {
             f.destinations.pop_back();
             // The copies go together with their destination, so no file keeps a copy that points
             // past the end of destinations.
             for (auto& file : f.files) file.copies.pop_back();
         },
         {"only 1 verified copy of 12 files"}},
        {"both destinations on one drive", [](OffloadFacts& f) { f.destinations[1].device = 2; },
         {"only 1 verified copy of 12 files", "/mnt/D2 is on the same drive as /mnt/D1"}},
        {"a destination on the card's own drive", [](OffloadFacts& f) { f.destinations[0].device = 1; },
         {"only 1 verified copy of 12 files", "/mnt/D1 is on the same drive as the source"}},
        {"three copies read back from cache",
         [](OffloadFacts& f) {
             // Files 0 to 2 keep one copy that counts, while the other nine still have two, hence
             // 3 files and not 12 in the reason.
             for (int i = 0; i < 3; ++i) f.files[i].copies[1].read_back = ReadBackKind::cache;
         },
         {"only 1 verified copy of 3 files", "3 copies read back from cache"}},
        {"a copy that failed its read-back and its retry",
         [](OffloadFacts& f) {
             f.files[4].copies[0].verified = false;
             // The reason gives only the number of failures; this text does not appear in it.
             f.files[4].failures.push_back("read back 0123456789abcdef, streamed fedcba9876543210");
         },
         {"only 1 verified copy of 1 file", "1 failure"}},
        {"a file not copied at all and one with a single copy",
         [](OffloadFacts& f) {
             f.files[0].copies.clear();
             // File 0 now has no copies and file 1 has one, so the shortfall is reported per
             // number of copies left, lowest first.
             f.files[1].copies.pop_back();
         },
         {"no verified copy of 1 file", "only 1 verified copy of 1 file"}},
        {"no history sealed in D2", [](OffloadFacts& f) { f.destinations[1].mhl_written = false; },
         {"no ASC MHL history was written in /mnt/D2"}},
        {"source files changed since the analysis",
         [](OffloadFacts& f) {
             f.files[2].unchanged = false;
             // Both copies of these files still count as verified, so the change at the source is
             // the sole reason.
             f.files[7].unchanged = false;
         },
         {"2 source files changed since the analysis"}},
        // Copied and verified like any other file, but it stopped short on the card already.
        {"an incomplete source file", [](OffloadFacts& f) { f.files[5].complete = false; },
         {"1 incomplete source file"}},
        {"three copies asked for, two made", [](OffloadFacts& f) { f.safe_copies = 3; },
         {"only 2 verified copies of 12 files"}},
        {"nothing copied", [](OffloadFacts& f) { f.files.clear(); }, {"no files were copied"}},
    };
    for (const Case& c : cases) {
        // Fresh facts for each case keep one change from leaking into the next.
        OffloadFacts facts = sound_offload();
        c.change(facts);
        const SafeToFormat verdict = safe_to_format(facts);
        // Comparing whole lists also catches an extra reason or a changed order.
        EXPECT_EQ(verdict.reasons, c.reasons) << c.name;
        EXPECT_EQ(verdict.safe, c.reasons.empty()) << c.name;
    }
}

TEST(SafeToFormat, TwoCopiesOnOneDriveCountOnce) {
    // A second copy of each file in another folder of D1's drive adds no safety.
    OffloadFacts facts = sound_offload(1);
    // Device 2 is what ties this folder to D1, and the file's two verified copies count as one.
    facts.destinations[1] = {"/mnt/D1/backup", 2, true};
    const SafeToFormat verdict = safe_to_format(facts);
    EXPECT_FALSE(verdict.safe);
    EXPECT_EQ(verdict.reasons, (std::vector<std::string>{"only 1 verified copy of 1 file",
                                                         "/mnt/D1/backup is on the same drive as /mnt/D1"}));
}

}  // namespace
}  // namespace vesk::offload
