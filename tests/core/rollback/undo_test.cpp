#include <sys/stat.h>
#include <unistd.h>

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

// A Planned entry as a run records it now: with the identity of the file about to be moved.
RollbackEntry planned(const fs::path& o, const fs::path& n) {
    return {o, n, EntryStatus::Planned, std::nullopt, identity_of(o)};
}

std::vector<std::string> failures(const std::vector<UndoOutcome>& outcomes) {
    std::vector<std::string> texts;
    for (const auto& o : outcomes) texts.push_back(o.outcome ? "ok" : o.outcome.error().display());
    return texts;
}

TEST(Verify, ReportsWhereTheDiskDisagreesWithTheRun) {
    TempDir dir;
    write_file(dir / "new1.mxf", "");
    write_file(dir / "new2.mxf", "");
    write_file(dir / "orig2.mxf", "");
    write_file(dir / "same.mxf", "");
    const std::string d = dir.path().string();
    struct Case {
        std::string name, operation;
        RollbackEntry entry;
        std::vector<std::string> texts;
    } cases[] = {
        {"done and moved", "move", done(dir / "orig1.mxf", dir / "new1.mxf"), {}},
        {"original still there", "move", done(dir / "orig2.mxf", dir / "new2.mxf"),
         {d + "/new2.mxf marked Done but original " + d + "/orig2.mxf still exists"}},
        {"copy keeps its original", "copy", done(dir / "orig2.mxf", dir / "new2.mxf"), {}},
        {"rename keeps its original too", "rename", done(dir / "orig2.mxf", dir / "new2.mxf"),
         {d + "/new2.mxf marked Done but original " + d + "/orig2.mxf still exists"}},
        {"both wrong", "move", done(dir / "orig2.mxf", dir / "gone.mxf"),
         {d + "/orig2.mxf marked Done but " + d + "/gone.mxf does not exist",
          d + "/gone.mxf marked Done but original " + d + "/orig2.mxf still exists"}},
        {"copy target gone", "copy", done(dir / "orig2.mxf", dir / "gone.mxf"),
         {d + "/orig2.mxf marked Done but " + d + "/gone.mxf does not exist"}},
        {"interrupted after the move", "move", {dir / "orig1.mxf", dir / "new1.mxf", EntryStatus::Planned, {}},
         {d + "/orig1.mxf was moved to " + d + "/new1.mxf, but the run ended before recording it (still Planned)"}},
        {"interrupted before the move", "move", {dir / "orig2.mxf", dir / "gone.mxf", EntryStatus::Planned, {}},
         {d + "/orig2.mxf was never processed (still Planned)"}},
        {"failed", "move", {dir / "orig2.mxf", dir / "gone.mxf", EntryStatus::Failed, "x"}, {}},
        {"rolled back", "move", {dir / "orig2.mxf", dir / "gone.mxf", EntryStatus::RolledBack, {}}, {}},
        {"renamed onto itself", "move", done(dir / "same.mxf", dir / "same.mxf"), {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(verify(RollbackRecord{"t", c.operation, {c.entry}}), c.texts) << c.name;
}

// Three runs on one file: x -> y (A), y -> z (B), z -> w (C).
struct ThreeRuns {
    TempDir dir;
    ThreeRuns() {
        write_file(dir / "w.mxf", "media");
        RollbackHistory history{{{"a", "move", {done(dir / "x.mxf", dir / "y.mxf")}},
                                 {"b", "move", {done(dir / "y.mxf", dir / "z.mxf")}},
                                 {"c", "rename", {done(dir / "z.mxf", dir / "w.mxf")}}}};
        EXPECT_TRUE(save_history(dir.path(), history));
    }
};

TEST(Undo, RunsAreUndoneNewestFirstDownToThePoint) {
    ThreeRuns f;
    auto outcomes = execute_from(f.dir.path(), 1);
    ASSERT_TRUE(outcomes) << outcomes.error().display();
    // One file, w -> z -> y: listed once, from the name it is back under to the one it had.
    ASSERT_EQ(outcomes->size(), 1u);
    EXPECT_EQ((*outcomes)[0].entry,
              (RollbackEntry{f.dir / "y.mxf", f.dir / "w.mxf", EntryStatus::RolledBack, {}}));
    EXPECT_EQ(names_in(f.dir.path()), (std::vector<std::string>{"rollback.vesk", "y.mxf"}));
    auto history = load_history(f.dir.path()).value();
    EXPECT_EQ(history.runs[0].entries[0].status, EntryStatus::Done);
    EXPECT_EQ(history.runs[1].entries[0].status, EntryStatus::RolledBack);

    // Later, the rest: only A is left to undo.
    outcomes = execute_from(f.dir.path(), 0);
    ASSERT_TRUE(outcomes);
    ASSERT_EQ(outcomes->size(), 1u);
    EXPECT_EQ((*outcomes)[0].entry.original_path, f.dir / "x.mxf");
    EXPECT_EQ(names_in(f.dir.path()), (std::vector<std::string>{"rollback.vesk", "x.mxf"}));
    EXPECT_EQ(read_file(f.dir / "x.mxf"), "media");

    // A third time nothing is left: no outcome (and vesk-cli and the window say so).
    auto again = execute_from(f.dir.path(), 0);
    ASSERT_TRUE(again);
    EXPECT_TRUE(again->empty());
}

TEST(Undo, APointThatIsNotARunIsAnErrorAndWritesNothing) {
    ThreeRuns f;
    write_file(f.dir / "rollback-old.vesk", R"({"created_utc": "o", "entries": []})");
    const std::string before = read_file(f.dir / "rollback.vesk");
    for (std::size_t point : {4u, 5u, 100u}) {
        auto result = execute_from(f.dir.path(), point);
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error().display(), "there is no rename point " + std::to_string(point) + " in " +
                                                (f.dir / "rollback.vesk").string() + ": it records runs 0 to 3");
    }
    EXPECT_EQ(names_in(f.dir.path()), (std::vector<std::string>{"rollback-old.vesk", "rollback.vesk", "w.mxf"}));
    EXPECT_EQ(read_file(f.dir / "rollback.vesk"), before);
}

TEST(Undo, AFileThatCannotGoBackIsReportedAndTheRestStillGoBack) {
    TempDir dir;
    write_file(dir / "n1.mxf", "1");
    write_file(dir / "n3.mxf", "3");
    write_file(dir / "o3.mxf", "appeared since");
    write_file(dir / "n4.mxf", "4");
    write_file(dir / "o5.mxf", "never reached");
    std::vector<RollbackRecord> runs{{"t", "move",
                                      {done(dir / "o1.mxf", dir / "n1.mxf"), done(dir / "o2.mxf", dir / "gone.mxf"),
                                       done(dir / "o3.mxf", dir / "n3.mxf"), done(dir / "o4.mxf", dir / "n4.mxf"),
                                       planned(dir / "o5.mxf", dir / "n5.mxf"),
                                       {dir / "o6.mxf", dir / "n6.mxf", EntryStatus::Failed, "x"}}}};
    auto outcomes = undo_runs(runs, 0);
    const std::string d = dir.path().string();
    EXPECT_EQ(failures(outcomes), (std::vector<std::string>{
                                      "ok", "original " + d + "/o3.mxf already exists, refusing to overwrite",
                                      d + "/gone.mxf does not exist", "ok"}));
    EXPECT_EQ(read_file(dir / "o3.mxf"), "appeared since");
    EXPECT_EQ(read_file(dir / "n3.mxf"), "3");
    const auto& entries = runs[0].entries;
    EXPECT_EQ(entries[1], (RollbackEntry{dir / "o2.mxf", dir / "gone.mxf", EntryStatus::Done, d + "/gone.mxf does not exist"}));
    EXPECT_EQ(entries[2].status, EntryStatus::Done);
    EXPECT_EQ(entries[4].status, EntryStatus::RolledBack);  // never reached: it is where it was
    EXPECT_EQ(entries[5].status, EntryStatus::Failed);
    EXPECT_EQ(names_in(dir.path()), (std::vector<std::string>{"n3.mxf", "o1.mxf", "o3.mxf", "o4.mxf", "o5.mxf"}));

    // Once the way is clear, a second attempt succeeds and clears the text.
    std::filesystem::remove(dir / "o3.mxf");
    outcomes = undo_runs(runs, 0);
    EXPECT_EQ(failures(outcomes), (std::vector<std::string>{"ok", d + "/gone.mxf does not exist"}));
    EXPECT_EQ(runs[0].entries[2], (RollbackEntry{dir / "o3.mxf", dir / "n3.mxf", EntryStatus::RolledBack, {}}));
}

// A dangling link at the original path is something there: the rename back refuses to replace it.
TEST(Undo, TheRenameBackNeverReplacesWhatAppearedAtTheOriginalPath) {
    TempDir dir;
    write_file(dir / "new.mxf", "media");
    fs::create_symlink(dir / "elsewhere", dir / "orig.mxf");
    std::vector<RollbackRecord> runs{{"t", "move", {done(dir / "orig.mxf", dir / "new.mxf")}}};
    auto outcomes = undo_runs(runs, 0);
    EXPECT_EQ(failures(outcomes), std::vector<std::string>{"original " + (dir / "orig.mxf").string() +
                                                           " already exists, refusing to overwrite"});
    EXPECT_TRUE(fs::is_symlink(dir / "orig.mxf"));
    EXPECT_EQ(read_file(dir / "new.mxf"), "media");
    EXPECT_EQ(runs[0].entries[0].status, EntryStatus::Done);
}

// A copy is deleted only while it holds exactly the bytes of the file at the original path: the
// card reformatted since (a new clip under the old name), a copy edited since, or an original
// that is gone all leave both files where they are.
TEST(Undo, ACopyIsDeletedOnlyWhileItIsTheCopyOfTheOriginal) {
    TempDir dir;
    fs::create_directories(dir / "CARD");
    fs::create_directories(dir / "D");
    const fs::path card = dir / "CARD", dest = dir / "D";
    write_file(card / "A001C001.mxf", "DAY1 clip 1");
    write_file(dest / "DAY1_C001.mxf", "DAY1 clip 1");
    write_file(card / "A001C002.mxf", "DAY2 clip 2 after reformat");  // same name, new media
    write_file(dest / "DAY1_C002.mxf", "DAY1 clip 2");
    write_file(card / "A001C003.mxf", "DAY1 clip 3");
    write_file(dest / "DAY1_C003.mxf", "DAY1 clip 3, graded");  // edited copy
    write_file(dest / "DAY1_C004.mxf", "DAY1 clip 4");          // its original is gone
    write_file(dest / "SELF.mxf", "skipped self-copy");
    write_file(card / "A001C006.mxf", "already deleted copy");
    std::vector<RollbackRecord> runs{{"t", "copy",
                                      {done(card / "A001C001.mxf", dest / "DAY1_C001.mxf"),
                                       done(card / "A001C002.mxf", dest / "DAY1_C002.mxf"),
                                       done(card / "A001C003.mxf", dest / "DAY1_C003.mxf"),
                                       done(card / "A001C004.mxf", dest / "DAY1_C004.mxf"),
                                       done(dest / "SELF.mxf", dest / "SELF.mxf"),
                                       done(card / "A001C006.mxf", dest / "DAY1_C006.mxf")}}};
    auto outcomes = undo_runs(runs, 0);
    const std::string c = card.string(), d = dest.string();
    EXPECT_EQ(failures(outcomes),
              (std::vector<std::string>{
                  "ok", "ok",
                  "original " + c + "/A001C004.mxf does not exist, refusing to delete " + d +
                      "/DAY1_C004.mxf, which may be the only copy",
                  d + "/DAY1_C003.mxf is not the copy of " + c + "/A001C003.mxf this run made (their contents differ), not deleted",
                  d + "/DAY1_C002.mxf is not the copy of " + c + "/A001C002.mxf this run made (their contents differ), not deleted",
                  "ok"}));
    EXPECT_EQ(names_in(dest), (std::vector<std::string>{"DAY1_C002.mxf", "DAY1_C003.mxf", "DAY1_C004.mxf", "SELF.mxf"}));
    EXPECT_EQ(names_in(card).size(), 4u);
    EXPECT_EQ(runs[0].entries[1].status, EntryStatus::Done);
    EXPECT_EQ(runs[0].entries[4].status, EntryStatus::RolledBack);
}

// A journal travels with the media; entries planted in it (or damaged) must not make undo delete
// or pull in anything that is not the media this system renamed.
TEST(Undo, OnlyMediaFilesAreActedOnAndLinksAreNotFollowed) {
    TempDir dir;
    const fs::path media = dir / "media", home = dir / "home";
    fs::create_directories(media);
    fs::create_directories(home);
    write_file(home / "precious.txt", "only copy");
    write_file(media / "precious.txt", "only copy");  // same bytes: a copy rule alone would delete
    write_file(home / "id_key", "secret");
    write_file(home / "clip.mxf", "media elsewhere");
    fs::create_symlink(home / "clip.mxf", media / "link.mxf");
    fs::create_directory(media / "folder.mxf");
    write_file(media / "A.mxf", "a");
    const std::string m = media.string(), h = home.string();
    struct Case {
        std::string name, operation;
        RollbackEntry entry;
        std::string text;
    } cases[] = {
        {"planted copy of a text file", "copy", done(media / "precious.txt", home / "precious.txt"),
         m + "/precious.txt -> " + h + "/precious.txt: undo acts only on .mxf media files, not undone"},
        {"planted move of a key file", "move", done(media / "stolen.mxf", home / "id_key"),
         m + "/stolen.mxf -> " + h + "/id_key: undo acts only on .mxf media files, not undone"},
        {"a link under the new name", "move", done(media / "B.mxf", media / "link.mxf"),
         m + "/link.mxf is a symbolic link, not undone"},
        {"a link as the copy", "copy", done(home / "clip.mxf", media / "link.mxf"),
         m + "/link.mxf is a symbolic link, not undone"},
        {"a folder under the new name", "move", done(media / "C.mxf", media / "folder.mxf"),
         m + "/folder.mxf is not a regular file, not undone"},
        {"a link as the original of a copy", "copy", done(media / "link.mxf", media / "A.mxf"),
         "original " + m + "/link.mxf is not a regular file, refusing to delete " + m + "/A.mxf, which may be the only copy"},
    };
    for (const auto& c : cases) {
        std::vector<RollbackRecord> runs{{"t", c.operation, {c.entry}}};
        EXPECT_EQ(failures(undo_runs(runs, 0)), std::vector<std::string>{c.text}) << c.name;
        EXPECT_EQ(runs[0].entries[0].status, EntryStatus::Done) << c.name;
    }
    EXPECT_EQ(names_in(home), (std::vector<std::string>{"clip.mxf", "id_key", "precious.txt"}));
    EXPECT_EQ(names_in(media), (std::vector<std::string>{"A.mxf", "folder.mxf", "link.mxf", "precious.txt"}));
    EXPECT_EQ(read_file(home / "clip.mxf"), "media elsewhere");
}

// Journals of earlier versions may hold paths relative to wherever the run was started. Undo
// takes them only when they resolve inside the journal's folder one way; it never resolves them
// against its own working directory.
TEST(Undo, RelativeEntriesResolveOnlyInsideTheJournalsFolder) {
    TempDir dir;
    const fs::path card = dir / "card";
    fs::create_directories(card / "card");
    write_file(card / "NEW1.mxf", "1");        // run started in dir with folder "card"
    write_file(card / "NEW2.mxf", "2");        // run started inside card
    write_file(dir / "NEW3.mxf", "outside");   // an unrelated file of the same relative name
    write_file(card / "NEW4.mxf", "4");        // "card/NEW4.mxf" could be card/NEW4 or card/card/NEW4 …
    write_file(card / "card" / "NEW4.mxf", "4 too");  // … and both exist
    RollbackHistory history{{{"t", "move",
                              {done("card/OLD1.mxf", "card/NEW1.mxf"), done("OLD2.mxf", "NEW2.mxf"),
                               done("../OLD3.mxf", "../NEW3.mxf"), done("card/OLD4.mxf", "card/NEW4.mxf")}}}};
    ASSERT_TRUE(save_history(card, history));
    const fs::path cwd = fs::current_path();
    fs::current_path(dir.path());  // where "card/…" would meet files if taken as they are
    auto outcomes = execute_from("card", 0);
    fs::current_path(cwd);
    ASSERT_TRUE(outcomes) << outcomes.error().display();
    const std::string c = card.string();
    EXPECT_EQ(failures(*outcomes),
              (std::vector<std::string>{
                  "card/OLD4.mxf -> card/NEW4.mxf: relative paths that do not resolve unambiguously inside " + c +
                      "; not undone",
                  "../OLD3.mxf -> ../NEW3.mxf: relative paths that do not resolve inside " + c + "; not undone",
                  "ok", "ok"}));
    EXPECT_EQ(names_in(card), (std::vector<std::string>{"NEW4.mxf", "OLD1.mxf", "OLD2.mxf", "card", "rollback.vesk"}));
    EXPECT_EQ(names_in(dir.path()), (std::vector<std::string>{"NEW3.mxf", "card"}));
}

// A run killed after some of its files were moved: its entries are all still Planned. Undo puts
// back what was moved, leaves what was not, and never takes a file that is not the recorded one.
TEST(Undo, AKilledRunIsReconciledWithTheDisk) {
    TempDir dir;
    for (const char* n : {"A1.mxf", "A2.mxf", "A3.mxf", "A4.mxf"}) write_file(dir / n, n);
    RollbackRecord run{"t", "move",
                       {planned(dir / "A1.mxf", dir / "B1.mxf"), planned(dir / "A2.mxf", dir / "B2.mxf"),
                        planned(dir / "A3.mxf", dir / "B3.mxf"), planned(dir / "A4.mxf", dir / "B4.mxf")}};
    ASSERT_TRUE(save_history(dir.path(), RollbackHistory{{run}}));
    fs::rename(dir / "A1.mxf", dir / "B1.mxf");  // moved before the kill
    fs::rename(dir / "A2.mxf", dir / "B2.mxf");
    fs::remove(dir / "A3.mxf");                  // meanwhile someone swapped A3 for other media
    write_file(dir / "B3.mxf", "another file of another size");
    // A4 was never reached.

    auto outcomes = execute_from(dir.path(), 0);
    ASSERT_TRUE(outcomes) << outcomes.error().display();
    const std::string d = dir.path().string();
    EXPECT_EQ(failures(*outcomes),
              (std::vector<std::string>{d + "/B3.mxf is not the file this run moved from " + d +
                                            "/A3.mxf (its size and inode differ), not renamed back",
                                        "ok", "ok"}));
    EXPECT_EQ(names_in(dir.path()), (std::vector<std::string>{"A1.mxf", "A2.mxf", "A4.mxf", "B3.mxf", "rollback.vesk"}));
    EXPECT_EQ(read_file(dir / "A1.mxf"), "A1.mxf");
    auto statuses = load_history(dir.path()).value().runs[0].entries;
    EXPECT_EQ(statuses[0].status, EntryStatus::RolledBack);
    EXPECT_EQ(statuses[2].status, EntryStatus::Planned);
    EXPECT_EQ(statuses[3].status, EntryStatus::RolledBack);
}

// An undo killed before its save leaves Done entries whose files are already back; the next undo
// counts them as restored instead of failing on the missing new name.
TEST(Undo, AnUndoCutShortIsFinishedByTheNextOne) {
    TempDir dir;
    write_file(dir / "A1.mxf", "1");
    write_file(dir / "A2.mxf", "2");
    RollbackEntry e1 = planned(dir / "A1.mxf", dir / "B1.mxf"), e2 = planned(dir / "A2.mxf", dir / "B2.mxf");
    e1.status = e2.status = EntryStatus::Done;
    ASSERT_TRUE(save_history(dir.path(), RollbackHistory{{{"t", "move", {e1, e2}}}}));
    fs::rename(dir / "A2.mxf", dir / "B2.mxf");  // A1 was put back by the killed undo; A2 was not
    auto outcomes = execute_from(dir.path(), 0);
    ASSERT_TRUE(outcomes) << outcomes.error().display();
    EXPECT_EQ(failures(*outcomes), (std::vector<std::string>{"ok", "ok"}));
    EXPECT_EQ(names_in(dir.path()), (std::vector<std::string>{"A1.mxf", "A2.mxf", "rollback.vesk"}));
}

TEST(Undo, ExecuteUndoesEveryRunOfOneFileInItsOwnLayout) {
    TempDir dir;
    write_file(dir / "b.mxf", "b");
    write_file(dir / "d.mxf", "d");
    RollbackRecord single{"t", "move", {done(dir / "a.mxf", dir / "b.mxf")}};
    ASSERT_TRUE(save(dir / "rollback-1.vesk", single));
    RollbackHistory main{{{"u", "move", {done(dir / "c.mxf", dir / "d.mxf")}}}};
    ASSERT_TRUE(save_history(dir.path(), main));
    write_file(dir / "rollback-1.vesk", run_to_json(single).value());  // save_history merged it away

    auto outcomes = execute(dir / "rollback-1.vesk");
    ASSERT_TRUE(outcomes) << outcomes.error().display();
    EXPECT_EQ(failures(*outcomes), std::vector<std::string>{"ok"});
    auto rewritten = run_from_json(read_file(dir / "rollback-1.vesk"));
    ASSERT_TRUE(rewritten);  // still one run at top level
    EXPECT_EQ(rewritten->entries[0].status, EntryStatus::RolledBack);
    EXPECT_EQ(names_in(dir.path()), (std::vector<std::string>{"a.mxf", "d.mxf", "rollback-1.vesk", "rollback.vesk"}));

    outcomes = execute(dir / "rollback.vesk");
    ASSERT_TRUE(outcomes);
    EXPECT_EQ(failures(*outcomes), std::vector<std::string>{"ok"});
    EXPECT_EQ(names_in(dir.path()), (std::vector<std::string>{"a.mxf", "c.mxf", "rollback-1.vesk", "rollback.vesk"}));
    EXPECT_EQ(history_from_json(read_file(dir / "rollback.vesk")).value().runs[0].entries[0].status,
              EntryStatus::RolledBack);
}

// A journal as earlier versions wrote it (no operation, no identities, an error given as null)
// still loads and undoes; Planned entries without an identity are reconciled by existence.
TEST(Undo, AnOldFormatJournalStillUndoes) {
    TempDir dir;
    write_file(dir / "NEW1.mxf", "1");
    write_file(dir / "NEW2.mxf", "2");
    const std::string d = dir.path().string();
    write_file(dir / "rollback.vesk", R"({"runs": [{"created_utc": "2024-03-14T10:00:00Z", "entries": [
        {"original_path": ")" + d + R"(/OLD1.mxf", "new_path": ")" + d + R"(/NEW1.mxf", "status": "Done", "error": null},
        {"original_path": ")" + d + R"(/OLD2.mxf", "new_path": ")" + d + R"(/NEW2.mxf", "status": "Planned"}]}]})");
    auto outcomes = execute_from(dir.path(), 0);
    ASSERT_TRUE(outcomes) << outcomes.error().display();
    EXPECT_EQ(failures(*outcomes), (std::vector<std::string>{"ok", "ok"}));
    EXPECT_EQ(names_in(dir.path()), (std::vector<std::string>{"OLD1.mxf", "OLD2.mxf", "rollback.vesk"}));
    auto history = load_history(dir.path()).value();
    EXPECT_EQ(history.runs[0].operation, "rename");
    EXPECT_EQ(history.runs[0].count_status(EntryStatus::RolledBack), 2u);
}

TEST(Undo, AnUnreadableHistoryMovesNothing) {
    TempDir dir;
    write_file(dir / "n.mxf", "");
    write_file(dir / "rollback.vesk", R"({"runs": [{"created_utc": "t", "entries": [
        {"original_path": ")" + (dir / "o.mxf").string() + R"(", "new_path": ")" + (dir / "n.mxf").string() +
                                          R"(", "status": "Done"}], "entries": []}]})");
    auto result = execute_from(dir.path(), 0);
    ASSERT_FALSE(result);
    EXPECT_TRUE(result.error().display().starts_with("JSON parsing error: duplicate field `entries` at line 2 column "))
        << result.error().display();
    EXPECT_TRUE(fs::exists(dir / "n.mxf"));
    auto direct = execute(dir / "rollback.vesk");
    ASSERT_FALSE(direct);
    EXPECT_EQ(direct.error().kind(), ErrorKind::Json);
    EXPECT_FALSE(execute(dir / "missing.vesk"));
    EXPECT_TRUE(fs::exists(dir / "n.mxf"));
}

}  // namespace
}  // namespace vesk::rollback
