/*
 * Runs execute_plan on small files in temporary folders and compares three accounts of each run:
 * the returned report, the names and contents left on disk, and the journal rollback.vesk as
 * load_history reads it back. The journal lives in the folder given as the third argument and
 * gains a run per call, so a test that runs twice in one folder also finds the earlier run. A file
 * that cannot be moved or copied is listed in the report's failed while the call itself still
 * succeeds; an unreadable journal makes the call fail. Several tests then hand the journal to undo
 * and check that the files are back.
 */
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

// Collects progress reports in the order they arrive. The callback captures this, so the object
// must stay in place and outlive the run it is passed to.
struct Recorded {
    std::vector<FileProgress> reports;
    ProgressCallback callback() {
        return [this](const FileProgress& p) { reports.push_back(p); };
    }
};

// Reads the journal afresh, so it shows what was saved and not what the report claims. Only the
// last run counts, and there must be one: back() on an empty history is undefined.
std::vector<EntryStatus> statuses_on_disk(const fs::path& folder) {
    std::vector<EntryStatus> statuses;
    const RollbackHistory history = rollback::load_history(folder).value();
    for (const auto& e : history.runs.back().entries) statuses.push_back(e.status);
    return statuses;
}

// With no items there is no progress report, but the journal is still written and holds one run
// with zero entries.
TEST(ExecutePlan, AnEmptyPlanRecordsAnEmptyRun) {
    TempDir dir;
    Recorded progress;
    auto report = execute_plan({}, Operation::Move, dir.path(), progress.callback());
    ASSERT_TRUE(report) << report.error().display();
    EXPECT_EQ(report->rollback_path, dir / "rollback.vesk");
    EXPECT_EQ(report->operation, Operation::Move);
    EXPECT_TRUE(report->succeeded.empty() && report->failed.empty() && report->verification.empty());
    EXPECT_TRUE(progress.reports.empty());
    auto history = rollback::load_history(dir.path()).value();
    ASSERT_EQ(history.runs.size(), 1u);
    EXPECT_TRUE(history.runs[0].entries.empty());
}

// The middle source b is never created, so its move fails between two that work; c arriving at C
// proves the run did not stop there.
TEST(ExecutePlan, AFailedFileIsRecordedAndTheRunGoesOn) {
    TempDir dir;
    write_file(dir / "a", "a");
    write_file(dir / "c", "c");
    Recorded progress;
    auto report = execute_plan({plan_item(dir / "a", dir / "A"), plan_item(dir / "b", dir / "B"),
                                plan_item(dir / "c", dir / "C")},
                               Operation::Move, dir.path(), progress.callback());
    ASSERT_TRUE(report) << report.error().display();
    const std::string missing = "No such file or directory (os error 2)";
    ASSERT_EQ(progress.reports.size(), 3u);
    for (std::size_t k = 0; k < 3; ++k) {
        // done counts finished items whether or not they worked: 1, 2, 3 of 3, with the failure at
        // k = 1 included.
        EXPECT_EQ(progress.reports[k].done, k + 1);
        EXPECT_EQ(progress.reports[k].total, 3u);
        EXPECT_EQ(progress.reports[k].error, k == 1 ? std::optional(missing) : std::nullopt);
    }
    EXPECT_EQ(progress.reports[1].source, dir / "b");
    EXPECT_EQ(progress.reports[1].target, dir / "B");
    using Pairs = std::vector<std::pair<fs::path, fs::path>>;
    // The extra parentheses keep the commas inside the braces from being read as separate macro
    // arguments.
    EXPECT_EQ(report->succeeded, (Pairs{{dir / "a", dir / "A"}, {dir / "c", dir / "C"}}));
    EXPECT_EQ(report->failed, (std::vector<std::pair<fs::path, std::string>>{{dir / "b", missing}}));
    EXPECT_TRUE(report->verification.empty());
    EXPECT_EQ(statuses_on_disk(dir.path()), (std::vector{EntryStatus::Done, EntryStatus::Failed, EntryStatus::Done}));
    // The same system text has to reach the progress report, the returned report and the journal
    // entry.
    EXPECT_EQ(rollback::load_history(dir.path()).value().runs[0].entries[1].error, missing);
    EXPECT_EQ(names_in(dir.path()), (std::vector<std::string>{"A", "C", "rollback.vesk"}));
}

TEST(ExecutePlan, ACopyRunKeepsTheOriginalsAndVerifiesClean) {
    TempDir dir;
    fs::create_directory(dir / "src");
    fs::create_directory(dir / "dest");
    write_file(dir / "src" / "a", "a");
    write_file(dir / "src" / "b", "b");
    auto report = execute_plan({plan_item(dir / "src" / "a", dir / "dest" / "A"),
                                plan_item(dir / "src" / "b", dir / "dest" / "B")},
                               Operation::Copy, dir / "dest", {});
    ASSERT_TRUE(report);
    EXPECT_EQ(report->succeeded.size(), 2u);
    // The streamed verification[0] is evaluated only when the expectation fails, that is when the
    // list has an element; on success the empty vector is not indexed.
    EXPECT_TRUE(report->verification.empty()) << report->verification[0];
    // The journal went to dest, the folder passed to the run, so src holds nothing but its two
    // originals.
    EXPECT_EQ(names_in(dir / "src"), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(names_in(dir / "dest"), (std::vector<std::string>{"A", "B", "rollback.vesk"}));
    EXPECT_EQ(read_file(dir / "dest" / "B"), "b");
}

TEST(ExecutePlan, ItemsWhoseTargetIsTheirOwnPathSucceedWithoutTouchingTheFile) {
    TempDir dir;
    write_file(dir / "a.mxf", "keep");
    // Both passes use the same folder, so the journal ends up with a move run followed by a copy
    // run.
    for (Operation operation : {Operation::Move, Operation::Copy}) {
        auto report = execute_plan({plan_item(dir / "a.mxf", dir / "a.mxf")}, operation, dir.path(), {});
        ASSERT_TRUE(report) << to_text(operation);
        EXPECT_EQ(report->succeeded.size(), 1u) << to_text(operation);
        EXPECT_TRUE(report->verification.empty()) << to_text(operation) << ": " << report->verification[0];
        EXPECT_EQ(read_file(dir / "a.mxf"), "keep") << to_text(operation);
    }
    // Undoing those runs must not delete (copy) or refuse (move) the file: nothing was done.
    auto outcomes = rollback::execute_from(dir.path(), 0);
    ASSERT_TRUE(outcomes);
    // Undoing from run 0 takes in both runs, yet the file they share yields a single outcome.
    ASSERT_EQ(outcomes->size(), 1u);  // one file, in both runs
    for (const auto& o : *outcomes) EXPECT_TRUE(o.outcome) << o.outcome.error();
    EXPECT_EQ(read_file(dir / "a.mxf"), "keep");
}

// A file can land on a planned target after the plan was checked (another copy job, a user in a
// file manager). It must survive; the item fails with the system's reason.
TEST(ExecutePlan, AFileThatAppearedAtATargetIsNeverOverwritten) {
    TempDir dir;
    for (Operation operation : {Operation::Move, Operation::Copy}) {
        // Written anew on each pass so that the copy starts from the same two files as the move.
        write_file(dir / "src", "source");
        write_file(dir / "taken", "arrived after the check");
        auto report = execute_plan({plan_item(dir / "src", dir / "taken")}, operation, dir.path(), {});
        ASSERT_TRUE(report);
        ASSERT_EQ(report->failed.size(), 1u) << to_text(operation);
        EXPECT_EQ(report->failed[0].second, "File exists (os error 17)");
        EXPECT_EQ(read_file(dir / "taken"), "arrived after the check") << to_text(operation);
        EXPECT_EQ(read_file(dir / "src"), "source") << to_text(operation);
        // The second pass sees the copy's entry here, because only the last run is read; the
        // move's run stays before it in the journal.
        EXPECT_EQ(statuses_on_disk(dir.path()), std::vector{EntryStatus::Failed});
    }
}

TEST(ExecutePlan, ADamagedJournalStopsTheRunBeforeAnyFileIsTouched) {
    TempDir dir;
    write_file(dir / "a", "a");
    // Cut off in the middle of the array, so it cannot parse. The journal has to be read before
    // the first rename, or a would already be called b when the error comes back.
    write_file(dir / "rollback.vesk", "{\"runs\": [");
    auto report = execute_plan({plan_item(dir / "a", dir / "b")}, Operation::Move, dir.path(), {});
    ASSERT_FALSE(report);
    EXPECT_TRUE(report.error().display().starts_with("JSON parsing error: ")) << report.error().display();
    EXPECT_EQ(names_in(dir.path()), (std::vector<std::string>{"a", "rollback.vesk"}));
}

TEST(ExecutePlan, ARunCanBeUndoneFromItsJournal) {
    TempDir dir;
    std::vector<PlanItem> plan;
    for (int i = 0; i < 20; ++i) {
        // Each file contains its own number, so an undo that mixed up two names would show in the
        // contents.
        write_file(dir / ("clip" + std::to_string(i) + ".mxf"), std::to_string(i));
        plan.push_back(plan_item(dir / ("clip" + std::to_string(i) + ".mxf"), dir / ("renamed" + std::to_string(i) + ".mxf")));
    }
    auto report = execute_plan(plan, Operation::Move, dir.path(), {});
    ASSERT_TRUE(report);
    EXPECT_EQ(report->succeeded.size(), 20u);
    EXPECT_TRUE(report->verification.empty());
    auto outcomes = rollback::execute(report->rollback_path);
    ASSERT_TRUE(outcomes);
    EXPECT_EQ(outcomes->size(), 20u);
    // Undo goes through the entries backwards: the plan ran clip0 to clip19, so clip19 comes
    // first.
    EXPECT_EQ(outcomes->front().entry.original_path, dir / "clip19.mxf");  // last file first
    for (int i = 0; i < 20; ++i) EXPECT_EQ(read_file(dir / ("clip" + std::to_string(i) + ".mxf")), std::to_string(i));
}

// A run started with a relative folder journals absolute paths, so an undo started from any
// other directory names the same files, and a file of the same relative name there is left alone.
TEST(ExecutePlan, TheJournalHoldsAbsolutePaths) {
    TempDir dir;
    fs::create_directories(dir / "card");
    fs::create_directories(dir / "elsewhere" / "card");
    write_file(dir / "card" / "A001.mxf", "media");
    // The decoy: from elsewhere, a journalled relative card/B001.mxf would name this file, and
    // undo would move it instead of the media.
    write_file(dir / "elsewhere" / "card" / "B001.mxf", "unrelated");
    // The working directory belongs to the whole process. It is restored before the first ASSERT,
    // since a failing ASSERT returns at once and would leave later tests in this temporary folder.
    const fs::path cwd = fs::current_path();
    fs::current_path(dir.path());
    auto report = execute_plan({plan_item("card/./A001.mxf", "card/B001.mxf")}, Operation::Move, "card/", {});
    fs::current_path(dir / "elsewhere");
    // Starts as a failure and is replaced only if the run worked; the report is asserted first, so
    // a failed run is shown with its own error.
    Result<std::vector<rollback::UndoOutcome>> outcomes = fail(Error::io(EINVAL));
    if (report) outcomes = rollback::execute_from(dir / "card", 0);
    fs::current_path(cwd);
    ASSERT_TRUE(report) << report.error().display();
    EXPECT_EQ(report->rollback_path, dir / "card" / "rollback.vesk");
    const auto run = rollback::load_history(dir / "card").value().runs[0];
    // The "./" of the planned source is gone as well: the journal holds the normalised path.
    EXPECT_EQ(run.entries[0].original_path, dir / "card" / "A001.mxf");
    EXPECT_EQ(run.entries[0].new_path, dir / "card" / "B001.mxf");
    ASSERT_TRUE(outcomes) << outcomes.error().display();
    EXPECT_EQ(read_file(dir / "card" / "A001.mxf"), "media");
    EXPECT_EQ(read_file(dir / "elsewhere" / "card" / "B001.mxf"), "unrelated");
}

// The outcomes of a run whose final save fails are still reported, file by file.
TEST(ExecutePlan, AFailedFinalSaveStillReportsEveryFile) {
    TempDir dir;
    write_file(dir / "a.mxf", "a");
    write_file(dir / "b.mxf", "b");
    // The room reserved for the final save is taken away while the run goes on.
    auto take_reservation = [&](const FileProgress&) {
        // Called while the run is under way, and again for the second file, when the reservation
        // may already be gone; finding none is fine.
        for (const auto& e : fs::directory_iterator(dir.path()))
            if (e.path().filename().string().starts_with(".rollback.vesk.reserved-")) fs::remove(e.path());
    };
    auto report = execute_plan({plan_item(dir / "a.mxf", dir / "A.mxf"), plan_item(dir / "b.mxf", dir / "B.mxf")},
                               Operation::Move, dir.path(), take_reservation);
    ASSERT_TRUE(report) << report.error().display();
    EXPECT_EQ(report->succeeded.size(), 2u);
    // The failed save is reported beside the results: the call succeeds, both files count as
    // moved, and journal_error carries the reason.
    ASSERT_TRUE(report->journal_error);
    EXPECT_EQ(*report->journal_error, "IO error: No such file or directory (os error 2): " + (dir / "rollback.vesk").string());
    // The journal says Planned, and undo reconciles that with the disk.
    EXPECT_EQ(statuses_on_disk(dir.path()), (std::vector{EntryStatus::Planned, EntryStatus::Planned}));
    auto outcomes = rollback::execute_from(dir.path(), 0);
    ASSERT_TRUE(outcomes) << outcomes.error().display();
    // Both files had really moved, so undo brings them back although their entries never got past
    // Planned.
    EXPECT_EQ(names_in(dir.path()), (std::vector<std::string>{"a.mxf", "b.mxf", "rollback.vesk"}));
}

}  // namespace
}  // namespace vesk
