// Undo across several runs after an undo was killed before its save: the journal still says
// Done for files that already walked back one or more names, and the next undo must finish the
// job instead of failing on names the files no longer have.
#include <gtest/gtest.h>

#include "core/rollback/execute_plan.h"
#include "core/rollback/history_file.h"
#include "core/rollback/undo.h"
#include "tests/core/rollback/rollback_test_support.h"

namespace vesk {
namespace {

namespace fs = std::filesystem;
using test::names_in;
using test::plan_item;
using test::read_file;
using test::TempDir;
using test::write_file;

void run(const fs::path& from, const fs::path& to, Operation operation, const fs::path& journal_folder) {
    auto report = execute_plan({plan_item(from, to)}, operation, journal_folder, {});
    ASSERT_TRUE(report) << report.error().display();
    ASSERT_TRUE(report->failed.empty()) << report->failed[0].second;
}

std::vector<std::string> texts(const std::vector<rollback::UndoOutcome>& outcomes) {
    std::vector<std::string> t;
    for (const auto& o : outcomes) t.push_back(o.outcome ? "ok" : o.outcome.error().display());
    return t;
}

// A camera file renamed by three runs; a killed undo had put it back under one of its earlier
// names (or not moved it yet) when it died, leaving every entry Done.
TEST(UndoResume, AnUndoKilledAcrossSeveralRunsIsFinishedByTheNextOne) {
    const char* names[] = {"A001C003_240314_R1AB.V01.mxf", "DAY1_A001C003.V01.mxf", "DAY1_SC12_T3.V01.mxf",
                           "SC12_T3_CAM_A.V01.mxf"};
    for (int left_at = 0; left_at < 4; ++left_at) {
        TempDir dir;
        write_file(dir / names[0], "camera original, day 1");
        for (int r = 0; r < 3; ++r) run(dir / names[r], dir / names[r + 1], Operation::Move, dir.path());
        const std::string journal = read_file(dir / "rollback.vesk");
        fs::rename(dir / names[3], dir / names[left_at]);  // where the killed undo left it

        auto outcomes = rollback::execute_from(dir.path(), 0);
        ASSERT_TRUE(outcomes) << outcomes.error().display();
        EXPECT_EQ(texts(*outcomes), std::vector<std::string>{"ok"}) << "left at " << names[left_at];
        ASSERT_EQ(outcomes->size(), 1u);
        EXPECT_EQ((*outcomes)[0].entry.original_path, dir / names[0]);
        EXPECT_EQ((*outcomes)[0].entry.new_path, dir / names[3]);
        EXPECT_EQ(names_in(dir.path()), (std::vector<std::string>{names[0], "rollback.vesk"}));
        EXPECT_EQ(read_file(dir / names[0]), "camera original, day 1");
        const RollbackHistory history = rollback::load_history(dir.path()).value();
        for (const auto& r : history.runs)
            EXPECT_EQ(r.count_status(EntryStatus::RolledBack), 1u) << "left at " << names[left_at];
        EXPECT_NE(read_file(dir / "rollback.vesk"), journal);
    }
}

// A copy from the card and then a rename of the copy in the destination: the killed undo had
// renamed the copy back and deleted it. The card keeps its file; the next undo settles both runs.
TEST(UndoResume, ACopyRenamedLaterAndAlreadyDeletedIsSettled) {
    TempDir dir;
    const fs::path card = dir / "CARD", dest = dir / "DEST";
    fs::create_directories(card);
    fs::create_directories(dest);
    write_file(card / "A001C003_240314_R1AB.V01.mxf", "clip");
    run(card / "A001C003_240314_R1AB.V01.mxf", dest / "DAY1_C003.V01.mxf", Operation::Copy, dest);
    run(dest / "DAY1_C003.V01.mxf", dest / "SC12_T3.V01.mxf", Operation::Move, dest);
    fs::remove(dest / "SC12_T3.V01.mxf");  // renamed back, then deleted, before the kill

    auto outcomes = rollback::execute_from(dest, 0);
    ASSERT_TRUE(outcomes) << outcomes.error().display();
    EXPECT_EQ(texts(*outcomes), std::vector<std::string>{"ok"});
    EXPECT_EQ(names_in(card), std::vector<std::string>{"A001C003_240314_R1AB.V01.mxf"});
    EXPECT_EQ(names_in(dest), std::vector<std::string>{"rollback.vesk"});
}

// The further-back check is about the recorded file: another clip under the earlier name (a card
// reformatted and shot again) does not count as the file being back.
TEST(UndoResume, AnotherFileUnderTheEarlierNameIsNotTakenForTheOneMissing) {
    TempDir dir;
    write_file(dir / "A001C001.V01.mxf", "day 1");
    run(dir / "A001C001.V01.mxf", dir / "DAY1_C001.V01.mxf", Operation::Move, dir.path());
    run(dir / "DAY1_C001.V01.mxf", dir / "SC1_T1.V01.mxf", Operation::Move, dir.path());
    fs::remove(dir / "SC1_T1.V01.mxf");                        // lost by hand
    write_file(dir / "A001C001.V01.mxf", "day 2, a new clip");  // the same name again

    auto outcomes = rollback::execute_from(dir.path(), 0);
    ASSERT_TRUE(outcomes) << outcomes.error().display();
    ASSERT_EQ(outcomes->size(), 1u);
    EXPECT_FALSE((*outcomes)[0].outcome);
    EXPECT_EQ((*outcomes)[0].entry.error, (dir / "SC1_T1.V01.mxf").string() + " does not exist");
    EXPECT_EQ(read_file(dir / "A001C001.V01.mxf"), "day 2, a new clip");
    auto runs = rollback::load_history(dir.path()).value().runs;
    EXPECT_EQ(runs[1].entries[0].status, EntryStatus::Done);
}

}  // namespace
}  // namespace vesk
