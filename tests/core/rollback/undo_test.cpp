#include <gtest/gtest.h>

#include "core/rollback/history_file.h"
#include "core/rollback/history_json.h"
#include "core/rollback/undo.h"
#include "tests/core/rollback/rollback_test_support.h"

namespace vesk::rollback {
namespace {

namespace fs = std::filesystem;
using test::names_in;
using test::read_file;
using test::TempDir;
using test::write_file;

RollbackEntry done(const fs::path& o, const fs::path& n) { return {o, n, EntryStatus::Done, std::nullopt}; }

std::vector<std::string> failures(const std::vector<UndoOutcome>& outcomes) {
    std::vector<std::string> texts;
    for (const auto& o : outcomes) texts.push_back(o.outcome ? "ok" : o.outcome.error());
    return texts;
}

TEST(Verify, ReportsWhereTheDiskDisagreesWithTheRun) {
    TempDir dir;
    write_file(dir / "new1", "");
    write_file(dir / "new2", "");
    write_file(dir / "orig2", "");
    write_file(dir / "same", "");
    const std::string d = dir.path().string();
    struct Case {
        std::string name, operation;
        RollbackEntry entry;
        std::vector<std::string> texts;
    } cases[] = {
        {"done and moved", "move", done(dir / "orig1", dir / "new1"), {}},
        {"original still there", "move", done(dir / "orig2", dir / "new2"),
         {d + "/new2 marked Done but original " + d + "/orig2 still exists"}},
        {"copy keeps its original", "copy", done(dir / "orig2", dir / "new2"), {}},
        {"rename keeps its original too", "rename", done(dir / "orig2", dir / "new2"),
         {d + "/new2 marked Done but original " + d + "/orig2 still exists"}},
        {"both wrong", "move", done(dir / "orig2", dir / "gone"),
         {d + "/orig2 marked Done but " + d + "/gone does not exist",
          d + "/gone marked Done but original " + d + "/orig2 still exists"}},
        {"copy target gone", "copy", done(dir / "orig2", dir / "gone"),
         {d + "/orig2 marked Done but " + d + "/gone does not exist"}},
        {"interrupted", "move", {dir / "orig1", dir / "new1", EntryStatus::Planned, {}},
         {d + "/orig1 was never processed (still Planned)"}},
        {"failed", "move", {dir / "orig2", dir / "gone", EntryStatus::Failed, "x"}, {}},
        {"rolled back", "move", {dir / "orig2", dir / "gone", EntryStatus::RolledBack, {}}, {}},
        {"renamed onto itself", "move", done(dir / "same", dir / "same"), {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(verify(RollbackRecord{"t", c.operation, {c.entry}}), c.texts) << c.name;
}

// Three runs on one file: x -> y (A), y -> z (B), z -> w (C).
struct ThreeRuns {
    TempDir dir;
    ThreeRuns() {
        write_file(dir / "w", "media");
        RollbackHistory history{{{"a", "move", {done(dir / "x", dir / "y")}},
                                 {"b", "move", {done(dir / "y", dir / "z")}},
                                 {"c", "rename", {done(dir / "z", dir / "w")}}}};
        EXPECT_TRUE(save_history(dir.path(), history));
    }
};

TEST(Undo, RunsAreUndoneNewestFirstDownToThePoint) {
    ThreeRuns f;
    auto outcomes = execute_from(f.dir.path(), 1);
    ASSERT_TRUE(outcomes) << outcomes.error().display();
    ASSERT_EQ(outcomes->size(), 2u);
    EXPECT_EQ((*outcomes)[0].entry, (RollbackEntry{f.dir / "z", f.dir / "w", EntryStatus::RolledBack, {}}));
    EXPECT_EQ((*outcomes)[1].entry.new_path, f.dir / "z");
    EXPECT_EQ(names_in(f.dir.path()), (std::vector<std::string>{"rollback.vesk", "y"}));
    auto history = load_history(f.dir.path()).value();
    EXPECT_EQ(history.runs[0].entries[0].status, EntryStatus::Done);
    EXPECT_EQ(history.runs[1].entries[0].status, EntryStatus::RolledBack);

    // Later, the rest: only A is left to undo.
    outcomes = execute_from(f.dir.path(), 0);
    ASSERT_TRUE(outcomes);
    ASSERT_EQ(outcomes->size(), 1u);
    EXPECT_EQ((*outcomes)[0].entry.original_path, f.dir / "x");
    EXPECT_EQ(names_in(f.dir.path()), (std::vector<std::string>{"rollback.vesk", "x"}));
    EXPECT_EQ(read_file(f.dir / "x"), "media");
    EXPECT_TRUE(execute_from(f.dir.path(), 0).value().empty());  // twice does nothing
}

TEST(Undo, APointAtOrAboveTheRunCountUndoesNothingButStillSaves) {
    ThreeRuns f;
    write_file(f.dir / "rollback-old.vesk",
               R"({"created_utc": "o", "entries": []})");
    EXPECT_TRUE(execute_from(f.dir.path(), 4).value().empty());
    EXPECT_EQ(names_in(f.dir.path()), (std::vector<std::string>{"rollback.vesk", "w"}));
    EXPECT_EQ(load_history(f.dir.path()).value().runs.size(), 4u);
}

TEST(Undo, AFileThatCannotGoBackIsReportedAndTheRestStillGoBack) {
    TempDir dir;
    write_file(dir / "n1", "1");
    write_file(dir / "n3", "3");
    write_file(dir / "o3", "appeared since");
    write_file(dir / "n4", "4");
    std::vector<RollbackRecord> runs{{"t", "move",
                                      {done(dir / "o1", dir / "n1"), done(dir / "o2", dir / "gone"),
                                       done(dir / "o3", dir / "n3"), done(dir / "o4", dir / "n4"),
                                       {dir / "o5", dir / "n5", EntryStatus::Planned, {}},
                                       {dir / "o6", dir / "n6", EntryStatus::Failed, "x"}}}};
    auto outcomes = undo_runs(runs, 0);
    const std::string d = dir.path().string();
    EXPECT_EQ(failures(outcomes), (std::vector<std::string>{
                                      "ok", "original " + d + "/o3 already exists, refusing to overwrite",
                                      d + "/gone does not exist", "ok"}));
    EXPECT_EQ(read_file(dir / "o3"), "appeared since");
    EXPECT_EQ(read_file(dir / "n3"), "3");
    const auto& entries = runs[0].entries;
    EXPECT_EQ(entries[1], (RollbackEntry{dir / "o2", dir / "gone", EntryStatus::Done, d + "/gone does not exist"}));
    EXPECT_EQ(entries[2].status, EntryStatus::Done);
    EXPECT_EQ(entries[4].status, EntryStatus::Planned);
    EXPECT_EQ(entries[5].status, EntryStatus::Failed);
    EXPECT_EQ(names_in(dir.path()), (std::vector<std::string>{"n3", "o1", "o3", "o4"}));

    // Once the way is clear, a second attempt succeeds and clears the text.
    std::filesystem::remove(dir / "o3");
    outcomes = undo_runs(runs, 0);
    EXPECT_EQ(failures(outcomes), (std::vector<std::string>{"ok", d + "/gone does not exist"}));
    EXPECT_EQ(runs[0].entries[2], (RollbackEntry{dir / "o3", dir / "n3", EntryStatus::RolledBack, {}}));
}

// The existence check before an undo follows links, so a dangling link at the original path
// passes it, just as a file created right after the check would. The rename back must still
// refuse to replace what is there.
TEST(Undo, TheRenameBackNeverReplacesWhatAppearedAtTheOriginalPath) {
    TempDir dir;
    write_file(dir / "new", "media");
    fs::create_symlink(dir / "elsewhere", dir / "orig");
    std::vector<RollbackRecord> runs{{"t", "move", {done(dir / "orig", dir / "new")}}};
    auto outcomes = undo_runs(runs, 0);
    EXPECT_EQ(failures(outcomes),
              std::vector<std::string>{"original " + (dir / "orig").string() + " already exists, refusing to overwrite"});
    EXPECT_TRUE(fs::is_symlink(dir / "orig"));
    EXPECT_EQ(read_file(dir / "new"), "media");
    EXPECT_EQ(runs[0].entries[0].status, EntryStatus::Done);
}

TEST(Undo, ACopyRunDeletesItsCopiesButNeverTheOnlyOneLeft) {
    TempDir dir;
    fs::create_directory(dir / "dest");
    for (const char* n : {"o1", "o2", "o3"}) write_file(dir / n, n);
    for (const char* n : {"c1", "c2", "c3", "c4"}) write_file(dir / "dest" / n, n);
    std::vector<RollbackRecord> runs{{"t", "copy",
                                      {done(dir / "o1", dir / "dest" / "c1"),
                                       done(dir / "lost", dir / "dest" / "c2"),  // original deleted since
                                       done(dir / "o3", dir / "dest" / "c3"),
                                       done(dir / "dest" / "c4", dir / "dest" / "c4")}}};  // skipped self-copy
    auto outcomes = undo_runs(runs, 0);
    const std::string d = dir.path().string();
    EXPECT_EQ(failures(outcomes),
              (std::vector<std::string>{"ok", "ok",
                                        "original " + d + "/lost does not exist, refusing to delete the only copy",
                                        "ok"}));
    EXPECT_EQ(names_in(dir / "dest"), (std::vector<std::string>{"c2", "c4"}));
    EXPECT_EQ(names_in(dir.path()), (std::vector<std::string>{"dest", "o1", "o2", "o3"}));
    EXPECT_EQ(runs[0].entries[1].status, EntryStatus::Done);
    EXPECT_EQ(runs[0].entries[3].status, EntryStatus::RolledBack);
}

TEST(Undo, ExecuteUndoesEveryRunOfOneFileInItsOwnLayout) {
    TempDir dir;
    write_file(dir / "b", "b");
    write_file(dir / "d", "d");
    RollbackRecord single{"t", "move", {done(dir / "a", dir / "b")}};
    ASSERT_TRUE(save(dir / "rollback-1.vesk", single));
    RollbackHistory main{{{"u", "move", {done(dir / "c", dir / "d")}}}};
    ASSERT_TRUE(save_history(dir.path(), main));
    write_file(dir / "rollback-1.vesk", run_to_json(single).value());  // save_history merged it away

    auto outcomes = execute(dir / "rollback-1.vesk");
    ASSERT_TRUE(outcomes) << outcomes.error().display();
    EXPECT_EQ(failures(*outcomes), std::vector<std::string>{"ok"});
    auto rewritten = run_from_json(read_file(dir / "rollback-1.vesk"));
    ASSERT_TRUE(rewritten);  // still one run at top level
    EXPECT_EQ(rewritten->entries[0].status, EntryStatus::RolledBack);
    EXPECT_EQ(names_in(dir.path()), (std::vector<std::string>{"a", "d", "rollback-1.vesk", "rollback.vesk"}));

    outcomes = execute(dir / "rollback.vesk");
    ASSERT_TRUE(outcomes);
    EXPECT_EQ(failures(*outcomes), std::vector<std::string>{"ok"});
    EXPECT_EQ(names_in(dir.path()), (std::vector<std::string>{"a", "c", "rollback-1.vesk", "rollback.vesk"}));
    EXPECT_EQ(history_from_json(read_file(dir / "rollback.vesk")).value().runs[0].entries[0].status,
              EntryStatus::RolledBack);
}

TEST(Undo, AnUnreadableHistoryMovesNothing) {
    TempDir dir;
    write_file(dir / "n", "");
    write_file(dir / "rollback.vesk", R"({"runs": [{"created_utc": "t", "entries": [
        {"original_path": ")" + (dir / "o").string() + R"(", "new_path": ")" + (dir / "n").string() +
                                          R"(", "status": "Done"}], "entries": []}]})");
    auto result = execute_from(dir.path(), 0);
    ASSERT_FALSE(result);
    EXPECT_TRUE(result.error().display().starts_with("JSON parsing error: duplicate field `entries` at line 2 column "))
        << result.error().display();
    EXPECT_TRUE(fs::exists(dir / "n"));
    auto direct = execute(dir / "rollback.vesk");
    ASSERT_FALSE(direct);
    EXPECT_EQ(direct.error().kind(), ErrorKind::Json);
    EXPECT_FALSE(execute(dir / "missing.vesk"));
    EXPECT_TRUE(fs::exists(dir / "n"));
}

}  // namespace
}  // namespace vesk::rollback
