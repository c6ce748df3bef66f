/*
 * Checks how a folder's undo journal lives on disk: which names count, how several files become
 * one list of runs, and what remains after a refused or interrupted save. Tests that touch the
 * disk build their own temporary folder, write through append_run, save_history or
 * write_file_durably, and read back with load_history. Loading joins the older per-run files and
 * rollback.vesk, and saving folds them into rollback.vesk alone. The failure tests compare file
 * contents or folder listings with what was there before, because a lost journal cannot be
 * rebuilt.
 */
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <random>
#include <regex>

#include "core/rollback/history_file.h"
#include "core/rollback/history_json.h"
#include "core/rollback/whole_file.h"
#include "tests/core/rollback/rollback_test_support.h"

namespace vesk::rollback {
namespace {

namespace fs = std::filesystem;
using test::names_in;
using test::read_file;
using test::TempDir;
using test::write_file;

// The older layout: one run at top level, with no "runs" list and no "operation". The created text
// is spliced in unescaped, so it must not hold quotes or backslashes; the tests use it as a tag to
// tell runs apart.
std::string one_run_file(const std::string& created) {
    return R"({"created_utc": ")" + created +
           R"(", "entries": [{"original_path": "/o", "new_path": "/n", "status": "Done"}]})";
}

// Matching is case-sensitive and covers the whole name. The part after "rollback-" may be empty,
// but the .vesk ending is required, and a leading dot rules a name out.
TEST(HistoryFile, HistoryFileNames) {
    struct Case {
        const char* name;
        bool history;
    } cases[] = {
        {"rollback.vesk", true},       {"rollback-.vesk", true},     {"rollback-2024.vesk", true},
        {"rollback.vesk.bak", false},  {"Rollback.vesk", false},     {"rollback-x.VESK", false},
        {"rollback-", false},          {"xrollback.vesk", false},    {".rollback.vesk.tmp-abc123", false},
    };
    for (const auto& c : cases) EXPECT_EQ(is_history_file_name(c.name), c.history) << c.name;
}

// The files are empty, which no JSON reader would accept, so finding goes by name alone.
// "rollback-a" sorts before "rollback.vesk" because '-' (0x2D) comes before '.' (0x2E), and the
// folder "sub" is not searched.
TEST(HistoryFile, FindListsOnlyHistoryFilesInPathOrder) {
    TempDir dir;
    for (const char* name : {"rollback.vesk", "rollback-b.vesk", "rollback-a.vesk", "clip.mxf", "Rollback.vesk"})
        write_file(dir / name, "");
    fs::create_directory(dir / "sub");
    write_file(dir / "sub" / "rollback.vesk", "");
    auto found = find_in_folder(dir.path());
    ASSERT_TRUE(found);
    EXPECT_EQ(*found, (std::vector<fs::path>{dir / "rollback-a.vesk", dir / "rollback-b.vesk", dir / "rollback.vesk"}));
    // A folder that does not exist is an error, not an empty list.
    auto missing = find_in_folder(dir / "nowhere");
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().display(), "IO error: No such file or directory (os error 2): " + (dir / "nowhere").string());
}

TEST(HistoryFile, FirstRunCreatesTheFileWithEveryEntryPlanned) {
    TempDir dir;
    // An existing folder without history files loads as an empty history, unlike a missing folder.
    EXPECT_TRUE(load_history(dir.path()).value().runs.empty());
    auto written = append_run(dir.path(), {{dir / "a", dir / "b"}, {dir / "c", dir / "d"}}, "move");
    ASSERT_TRUE(written) << written.error().display();
    EXPECT_EQ(*written, dir / "rollback.vesk");
    // The exact listing also shows that no temporary file stays behind.
    EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"rollback.vesk"});

    auto history = load_history(dir.path()).value();
    ASSERT_EQ(history.runs.size(), 1u);
    const auto& run = history.runs[0];
    EXPECT_EQ(run.operation, "move");
    EXPECT_TRUE(std::regex_match(run.created_utc, std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ)")));
    EXPECT_EQ(run.count_status(EntryStatus::Planned), 2u);
    EXPECT_EQ(run.entries[1], (RollbackEntry{dir / "c", dir / "d", EntryStatus::Planned, std::nullopt}));
    // The text ends at the closing brace, with no newline after it.
    EXPECT_EQ(read_file(dir / "rollback.vesk").back(), '}');

    // An empty run is recorded too, after the first.
    ASSERT_TRUE(append_run(dir.path(), {}, "copy"));
    history = load_history(dir.path()).value();
    ASSERT_EQ(history.runs.size(), 2u);
    EXPECT_TRUE(history.runs[1].entries.empty());
    EXPECT_NE(read_file(dir / "rollback.vesk").find("\"entries\": []"), std::string::npos);
}

TEST(HistoryFile, OlderPerRunFilesAreReadFirstAndMergedOnSave) {
    TempDir dir;
    write_file(dir / "rollback-a.vesk", one_run_file("a"));
    write_file(dir / "rollback-b.vesk", one_run_file("b"));
    write_file(dir / "rollback.vesk", "{\"runs\": [" + one_run_file("m1") + ", " + one_run_file("m2") + "]}");
    auto history = load_history(dir.path()).value();
    std::vector<std::string> order;
    for (const auto& run : history.runs) order.push_back(run.created_utc);
    // Files are read in path order, which puts rollback.vesk last, and runs keep their order
    // within a file. Later appends therefore stay behind the older runs.
    EXPECT_EQ(order, (std::vector<std::string>{"a", "b", "m1", "m2"}));
    EXPECT_EQ(history.runs[0].operation, "rename");

    auto written = save_history(dir.path(), history);
    ASSERT_TRUE(written);
    EXPECT_EQ(*written, dir / "rollback.vesk");
    EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"rollback.vesk"});
    // The per-run files are gone by now, so this equality shows that their runs moved into the
    // journal rather than being lost with them.
    EXPECT_EQ(load_history(dir.path()).value(), history);
    EXPECT_NE(read_file(dir / "rollback.vesk").find("\"operation\": \"rename\""), std::string::npos);
}

// Appending has to load the existing runs first. If it treated an unreadable journal as empty, it
// would overwrite the runs still recoverable from it, so it returns the load error and leaves the
// bytes as they were.
TEST(HistoryFile, ADamagedFileFailsTheLoadAndBlocksNewRuns) {
    TempDir dir;
    const std::string damaged = "{\"runs\": [";
    write_file(dir / "rollback.vesk", damaged);
    auto loaded = load_history(dir.path());
    ASSERT_FALSE(loaded);
    EXPECT_TRUE(loaded.error().display().starts_with("JSON parsing error: parse error at line 1")) << loaded.error().display();
    auto appended = append_run(dir.path(), {{"/a", "/b"}}, "move");
    ASSERT_FALSE(appended);
    EXPECT_EQ(appended.error(), loaded.error());
    EXPECT_EQ(read_file(dir / "rollback.vesk"), damaged);
}

TEST(HistoryFile, RecordResultMarksTheFirstMatchingEntryOnly) {
    // The first two entries are the same pair on purpose: one result may settle only one of them.
    RollbackRecord run{"t", "move",
                       {{"/m/a", "/m/b", EntryStatus::Planned, {}},
                        {"/m/a", "/m/b", EntryStatus::Planned, {}},
                        {"/m/c", "/m/d", EntryStatus::Planned, {}}}};
    RollbackRecord indexed = run;
    // The index is built over the copy, so the plain and the indexed overload of record_result
    // each work on their own run and must end up with the same entries.
    EntryIndex index(indexed);
    auto both = [&](const fs::path& o, const fs::path& n, const std::optional<std::string>& e) {
        record_result(run, o, n, e);
        record_result(indexed, index, o, n, e);
    };
    // No error text means Done; an error text means Failed and is kept with the entry.
    both("/m/a", "/m/b", std::nullopt);
    both("/m//c", "/m/d", "Permission denied (os error 13)");  // equal as paths
    both("/m/x", "/m/b", "dropped");                           // not in the run
    both("/m/c/", "/m/d", "dropped");                          // a trailing slash is another path
    for (const auto* r : {&run, &indexed}) {
        EXPECT_EQ(r->entries[0].status, EntryStatus::Done);
        EXPECT_EQ(r->entries[1].status, EntryStatus::Planned);
        // Still the first error text: the later call with "/m/c/" did not match, since a trailing
        // slash adds an empty last element to the path.
        EXPECT_EQ(r->entries[2], (RollbackEntry{"/m/c", "/m/d", EntryStatus::Failed, "Permission denied (os error 13)"}));
        EXPECT_EQ(r->count_status(EntryStatus::Failed), 1u);
    }
}

TEST(HistoryFile, AFailedSaveLeavesTheOldJournalAndNoTemporaryFile) {
    if (geteuid() == 0) GTEST_SKIP() << "root ignores folder permissions";
    TempDir dir;
    ASSERT_TRUE(append_run(dir.path(), {{"/a", "/b"}}, "move"));
    // A successful save would delete this file, so its survival is part of the check.
    write_file(dir / "rollback-old.vesk", one_run_file("old"));
    const std::string before = read_file(dir / "rollback.vesk");
    auto history = load_history(dir.path()).value();
    history.runs.push_back({"t", "move", {}});
    // Without write permission the folder can still be listed and its files read, but nothing in
    // it can be created, renamed or deleted.
    fs::permissions(dir.path(), fs::perms::owner_read | fs::perms::owner_exec);
    auto saved = save_history(dir.path(), history);
    // Permissions come back before the first assertion, because a failed ASSERT returns at once
    // and would leave a folder that cannot be emptied.
    fs::permissions(dir.path(), fs::perms::owner_all);
    ASSERT_FALSE(saved);
    EXPECT_EQ(saved.error().display(), "IO error: Permission denied (os error 13): " + dir.path().string());
    EXPECT_EQ(read_file(dir / "rollback.vesk"), before);
    EXPECT_EQ(names_in(dir.path()), (std::vector<std::string>{"rollback-old.vesk", "rollback.vesk"}));
}

TEST(HistoryFile, AFailedReplaceDeletesNothing) {
    TempDir dir;
    write_file(dir / "rollback-old.vesk", one_run_file("old"));
    // A folder in the journal's place: the new content cannot be renamed over it.
    fs::create_directories(dir / "rollback.vesk" / "inside");
    // The rename fails here, after the new content has been prepared. Older files may go only once
    // the journal is in place, otherwise this save would lose the "old" run.
    auto saved = save_history(dir.path(), RollbackHistory{});
    ASSERT_FALSE(saved);
    EXPECT_EQ(saved.error().display(), "IO error: Is a directory (os error 21): " + (dir / "rollback.vesk").string());
    EXPECT_EQ(names_in(dir.path()), (std::vector<std::string>{"rollback-old.vesk", "rollback.vesk"}));
}

TEST(HistoryFile, SavingKeepsTheFilesPermissionBits) {
    TempDir dir;
    ASSERT_TRUE(append_run(dir.path(), {}, "move"));
    // Mode 0640. The second append replaces the file, so the bits must be carried over to the new
    // one.
    fs::permissions(dir / "rollback.vesk", fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    ASSERT_TRUE(append_run(dir.path(), {}, "move"));
    EXPECT_EQ(fs::status(dir / "rollback.vesk").permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

// The journal is the only record of how to undo every earlier run. A process killed while it
// rewrites the journal must leave a file that still loads, holding either all of the old runs
// or all of the new ones.
TEST(HistoryFile, AKillDuringASaveNeverLeavesATornJournal) {
    TempDir dir;
    // The two valid states: big is small plus one more run.
    RollbackHistory small{{{"2024-01-01T00:00:00Z", "move", {{"/m/a", "/m/b", EntryStatus::Done, {}}}}}};
    RollbackHistory big = small;
    RollbackRecord many{"2024-01-02T00:00:00Z", "move", {}};
    // At about 170 bytes an entry the text comes to some 17 MB, long enough to write that a kill
    // can land in the middle.
    for (int i = 0; i < 100000; ++i)
        many.entries.push_back({"/media/card/A001C003_" + std::to_string(i) + "V01.mxf",
                                "/media/card/renamed_" + std::to_string(i) + "V01.mxf", EntryStatus::Planned, {}});
    big.runs.push_back(many);
    // The bytes are made once so the child spends its time writing, where a kill does harm.
    const std::string small_text = history_to_json(small).value(), big_text = history_to_json(big).value();
    const fs::path journal = dir / "rollback.vesk";
    ASSERT_TRUE(write_file_durably(journal, small_text));

    // A fixed seed repeats the same delays on each run, though where the kill lands still depends
    // on the machine.
    std::mt19937 engine(7);
    for (int attempt = 0; attempt < 12; ++attempt) {
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The child never leaves this loop, so it cannot run the parent's test code; only the
            // signal ends it.
            for (;;) {
                (void)write_file_durably(journal, big_text);
                (void)write_file_durably(journal, small_text);
            }
        }
        // Waits from 5 ms to just under 65 ms, to spread the kills over different stages of the
        // write.
        usleep(5000 + engine() % 60000);
        kill(child, SIGKILL);
        // Reaping the child first makes sure nobody is still writing when the journal is read.
        waitpid(child, nullptr, 0);
        const std::string now = read_file(journal);
        // On a mismatch only the size is printed, as the text itself may be megabytes long.
        EXPECT_TRUE(now == small_text || now == big_text) << "attempt " << attempt << ": " << now.size() << " bytes";
        auto loaded = load_history(dir.path());
        ASSERT_TRUE(loaded) << "attempt " << attempt << ": " << loaded.error().display();
        EXPECT_TRUE(*loaded == small || *loaded == big) << "attempt " << attempt;
    }
}

}  // namespace
}  // namespace vesk::rollback
