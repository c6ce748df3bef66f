// The Processed column: history entries and their loading, and what the column shows for
// jobs being or having been processed.
#include <cstdlib>

#include <gtest/gtest.h>

#include "gui/state/local_time.h"

#include "core/project_database/memory_store.h"
#include "core/rollback/history_file.h"
#include "gui/app/history.h"
#include "gui/app/reducer.h"
#include "gui/components/processed.h"
#include "gui/ui/render.h"
#include "tests/support/test_support.h"

namespace vesk {
namespace {

using test::TempDir;

// The counter runs on through the whole test program, so no two entries ever share a path,
// whichever test or run they belong to.
RollbackEntry entry(EntryStatus status) {
    static int n = 0;
    ++n;
    return {"/m/a" + std::to_string(n), "/m/b" + std::to_string(n), status, std::nullopt};
}

// The entries follow the order of statuses. created is passed as text because the tests choose it
// to steer the sorting.
RollbackRecord run(std::string created, std::vector<EntryStatus> statuses, std::string operation = "move") {
    RollbackRecord r{std::move(created), std::move(operation), {}};
    for (EntryStatus s : statuses) r.entries.push_back(entry(s));
    return r;
}

// The folder is created first because the journal is written into it. gtest's ASSERT macros need a
// function returning void, and a failure here ends only this helper, not the test that called it.
void save_runs(const std::filesystem::path& folder, std::vector<RollbackRecord> runs) {
    std::filesystem::create_directories(folder);
    ASSERT_TRUE(rollback::save_history(folder, RollbackHistory{std::move(runs)}));
}

// Runs background work at once, on the calling thread.
void run_now(std::function<void()> work) { work(); }

TEST(HistoryEntries, NewestFirstStableWithStatusAndCounts) {
    TempDir dir;
    using S = EntryStatus;
    // The runs are saved out of date order, so the expected order can only come from sorting.
    save_runs(dir / "one", {
                               run("2024-01-01T10:00:00Z", {S::Done, S::Failed, S::Done}),
                               run("2024-03-01T10:00:00Z", {S::RolledBack, S::RolledBack}, "copy"),
                               run("2024-02-01T10:00:00Z", {}),
                           });
    save_runs(dir / "two", {
                               run("2024-03-01T10:00:00Z", {S::Done, S::RolledBack}),
                               run("2024-01-01T10:00:00Z", {S::Planned}),
                           });
    // A journal that cannot be read is skipped; so is a folder that does not exist.
    std::filesystem::create_directories(dir / "bad");
    test::write_file(dir / "bad" / "rollback.vesk", "{ not json");

    // The order of this list matters: runs with equal stamps keep it, so folder one comes before
    // folder two for both March and January.
    auto entries = build_history_entries({dir / "one", dir / "bad", dir / "missing", dir / "two"});
    // Keeps only the folder's name, as the temporary directory differs from run to run, and lets
    // the whole list be compared at once.
    struct Row {
        std::string folder, created, operation, status;
        std::size_t count, done, failed;
        bool operator==(const Row&) const = default;
    };
    std::vector<Row> rows;
    for (const auto& e : entries) {
        rows.push_back({e.folder.filename().string(), e.created_utc, e.operation, e.status, e.entry_count,
                        e.done_count, e.failed_count});
    }
    // One failed entry makes the run Failed, even beside two done ones. Otherwise a done entry
    // makes it Done, although another was rolled back, and a run with only a planned entry is
    // Interrupted. A run without entries reads RolledBack. Rolled-back and planned entries are
    // part of the total but of neither the done nor the failed count.
    const std::vector<Row> expected = {
        {"one", "2024-03-01T10:00:00Z", "copy", "RolledBack", 2, 0, 0},
        {"two", "2024-03-01T10:00:00Z", "move", "Done", 2, 1, 0},
        {"one", "2024-02-01T10:00:00Z", "move", "RolledBack", 0, 0, 0},
        {"one", "2024-01-01T10:00:00Z", "move", "Failed", 3, 2, 1},
        {"two", "2024-01-01T10:00:00Z", "move", "Interrupted", 1, 0, 0},
    };
    EXPECT_EQ(rows, expected);
}

TEST(HistoryLoaded, KeptOnlyForTheCurrentNamedProject) {
    struct Case {
        const char* name;
        std::optional<std::string> current;
        std::string event_project;
        bool kept;
    };
    // An answer carries the name of the project it was loaded for. It is dropped if the user has
    // moved to another project meanwhile, and the default project, which has no current name,
    // keeps none.
    const Case cases[] = {
        {"current project", "Show", "Show", true},
        {"project changed meanwhile", "Other", "Show", false},
        {"default project", std::nullopt, "_default", false},
    };
    for (const Case& c : cases) {
        AppState s = initial_state();
        s.current_project = c.current;
        s.history_loading = true;
        ProcessedHistoryEntry e{.folder = "/m", .created_utc = "t", .operation = "move", .status = "Done"};
        apply_event(s, AppEvent::HistoryLoaded{c.event_project, {e}});
        // The flag is cleared even when the answer is dropped; left set, it would block every
        // later load.
        EXPECT_FALSE(s.history_loading) << c.name;
        EXPECT_EQ(s.project_history.has_value(), c.kept) << c.name;
        if (c.kept) {
            EXPECT_EQ(s.project_history->entries, std::vector<ProcessedHistoryEntry>{e});
        }
    }
}

// Plays the window around a load: the loader sends its answer to rx, and nothing reaches the state
// in cell until apply_all is called. The database is a file in the test's own temporary directory.
class HistoryLoading : public ::testing::Test {
protected:
    // The environment variable belongs to the whole process, so it is set anew before each test;
    // one of them points it at something unusable.
    void SetUp() override { ::setenv("VESK_MEMORY_DB", (dir / "vesk.db").c_str(), 1); }

    TempDir dir;
    StateCell cell{initial_state()};
    EventReceiver rx{[] {}};
    int started = 0;
    // Counts the request and drops the work, so a load that was started never answers and stays
    // under way until the test changes the state itself.
    ThreadStarter counting = [this](std::function<void()>) { ++started; };

    void apply_all() {
        for (AppEvent& e : rx.take_all()) cell.write([&](AppState& s) { apply_event(s, std::move(e)); });
    }
};

TEST_F(HistoryLoading, TriggerLoadsOnceForAnExpandedNamedProject) {
    // The third argument tells whether the section is expanded, so here only the missing project
    // name holds the load back.
    load_history_when_needed(cell, rx.sender(), true, counting);
    EXPECT_EQ(started, 0) << "the default project never loads a history";

    cell.write([](AppState& s) { s.current_project = "Show"; });
    load_history_when_needed(cell, rx.sender(), false, counting);
    EXPECT_EQ(started, 0) << "collapsed";

    load_history_when_needed(cell, rx.sender(), true, counting);
    EXPECT_EQ(started, 1);
    EXPECT_TRUE(cell.read().history_loading);
    load_history_when_needed(cell, rx.sender(), true, counting);
    EXPECT_EQ(started, 1) << "a load is under way";

    // Stands in for the answer that the dropped work never sent. The history is empty but present,
    // and that alone must count as loaded.
    cell.write([](AppState& s) {
        s.history_loading = false;
        s.project_history = ProjectHistory{"Show", {}};
    });
    load_history_when_needed(cell, rx.sender(), true, counting);
    EXPECT_EQ(started, 1) << "already loaded";

    // Dropped history (a run or rollback of the project finished) loads again.
    cell.write([](AppState& s) { s.project_history.reset(); });
    // The dropped history is the only thing that changed since the last call, so this load is owed
    // to it.
    load_history_when_needed(cell, rx.sender(), true, counting);
    EXPECT_EQ(started, 2);
}

TEST_F(HistoryLoading, ThreadReadsTheProjectsFoldersFromTheDatabase) {
    // Both halves are needed: the database tells which folders belong to the project, and the
    // journal in each folder holds its runs.
    save_runs(dir / "card", {run("2024-05-05T05:05:05Z", {EntryStatus::Done})});
    // Opens the database named by the variable set in SetUp, the same one the load reads.
    ASSERT_TRUE(MemoryStore::open()->record_folder("Show", dir / "card"));
    cell.write([](AppState& s) { s.current_project = "Show"; });
    // run_now does the work inside this call, so the answer is already waiting in rx when it
    // returns and no thread has to be awaited.
    load_history_when_needed(cell, rx.sender(), true, run_now);
    apply_all();
    const AppState& s = cell.read();
    EXPECT_FALSE(s.history_loading);
    ASSERT_TRUE(s.project_history);
    ASSERT_EQ(s.project_history->entries.size(), 1u);
    EXPECT_EQ(s.project_history->entries[0].folder, dir / "card");
}

TEST_F(HistoryLoading, UnusableDatabaseGivesAnEmptyHistory) {
    ::setenv("VESK_MEMORY_DB", dir.path().c_str(), 1);  // a folder: cannot be opened
    cell.write([](AppState& s) { s.current_project = "Show"; });
    load_history_when_needed(cell, rx.sender(), true, run_now);
    apply_all();
    // An empty history is kept rather than none: with none, the trigger would see an unloaded
    // project and start the same load again and again.
    ASSERT_TRUE(cell.read().project_history);
    EXPECT_TRUE(cell.read().project_history->entries.empty());
    EXPECT_FALSE(cell.read().history_loading);
}

TEST_F(HistoryLoading, ThreadThatCannotStartStillEndsTheLoad) {
    cell.write([](AppState& s) { s.current_project = "Show"; });
    // std::thread reports a failed start by throwing std::system_error, and this starter does the
    // same. The work never runs, so the load has to be ended by the code that tried to start it.
    load_history_when_needed(cell, rx.sender(), true,
                             [](std::function<void()>) { throw std::system_error(EAGAIN, std::generic_category()); });
    apply_all();
    EXPECT_FALSE(cell.read().history_loading);
}

// ---- the view ----

std::string html(const ui::Node& n) { return ui::render_html(n); }

// The search goes on one character after each match, so overlapping matches count too: "aa" is
// found twice in "aaa".
int count_of(const std::string& haystack, std::string_view needle) {
    int n = 0;
    for (auto pos = haystack.find(needle); pos != std::string::npos; pos = haystack.find(needle, pos + 1)) ++n;
    return n;
}

TEST(HistorySection, CollapsedLoadingEmptyAndRows) {
    AppState s = initial_state();
    // The second argument is the collapsed flag, the opposite sense of the one the loading trigger
    // takes.
    std::string collapsed = html(components::history_section(s, true));
    EXPECT_NE(collapsed.find("title=\"Expand\""), std::string::npos);
    EXPECT_NE(collapsed.find("▸"), std::string::npos);
    // A collapsed section leaves the list out of the page altogether instead of hiding it.
    EXPECT_EQ(collapsed.find("history-list"), std::string::npos);

    // The default project never has a loaded history.
    s.project_history = ProjectHistory{"_default", {{.folder = "/m/x", .status = "Done"}}};
    // The state does hold a run here, yet none is shown, because no named project is current.
    std::string def = html(components::history_section(s, false));
    EXPECT_NE(def.find("No processed runs for this project."), std::string::npos);
    EXPECT_NE(def.find("▾"), std::string::npos);

    s.current_project = "Show";
    s.history_loading = true;
    // The old _default history is still in the state, so this also shows that a load under way
    // goes before whatever is held.
    EXPECT_NE(html(components::history_section(s, false)).find("Loading…"), std::string::npos);

    s.history_loading = false;
    s.project_history = ProjectHistory{
        "Show",
        {
            {.folder = "/media/CARD_A", .created_utc = "2024-03-01T10:00:00Z", .operation = "move", .status = "RolledBack",
             .entry_count = 4, .done_count = 0, .failed_count = 0},
            {.folder = "/media/CARD_B", .created_utc = "2024-02-01T10:00:00Z", .operation = "copy", .status = "Failed",
             .entry_count = 5, .done_count = 3, .failed_count = 2},
        }};
    std::string rows = html(components::history_section(s, false));
    EXPECT_NE(rows.find("2 runs"), std::string::npos);
    EXPECT_NE(rows.find("<span class=\"path\" title=\"/media/CARD_A\">CARD_A</span>"), std::string::npos);
    EXPECT_NE(rows.find("<span class=\"chip rolledback\">RolledBack</span>"), std::string::npos);
    EXPECT_NE(rows.find("<span class=\"chip failed\">Failed</span>"), std::string::npos);
    // The journal's UTC stamps read in the local zone.
    EXPECT_NE(rows.find(">" + local_time_text("2024-03-01T10:00:00Z") + " · move · 4 files<"), std::string::npos);
    // The angle brackets pin the whole text of the line. Succeeded and failed counts are added for
    // this run, while the one above, with neither, ends after its number of files. The expected
    // time goes through the same conversion as the view, so the test passes in any time zone.
    EXPECT_NE(rows.find(">" + local_time_text("2024-02-01T10:00:00Z") + " · copy · 5 files · 3 succeeded · 2 failed<"),
              std::string::npos);
}

// The folder is named after the id, so job 3 gets /media/CARD_3. States that do not belong in the
// column are accepted too, for testing that they are left out.
Job processed_job(JobId id, JobState state) {
    Job job;
    job.id = id;
    job.folders = {"/media/CARD_" + std::to_string(id)};
    job.state = std::move(state);
    return job;
}

TEST(ProcessedCards, OnlyProcessedStatesInJobOrderElseTheEmptyState) {
    AppState s = initial_state();
    // None of these three has been processed: two are before a run, and the third only has an
    // earlier rollback file. They stay in the list for the second half, where they must still get
    // no card.
    s.jobs = {processed_job(0, JobState::Ready{}), processed_job(1, JobState::Analyzing{}),
              processed_job(2, JobState::RollbackFound{})};
    std::string empty = html(components::processed_column(s));
    EXPECT_NE(empty.find("Nothing processed yet.\nAnalyse a job, then hit Process — progress and results land here."),
              std::string::npos);
    EXPECT_EQ(count_of(empty, "job-card"), 0);

    s.jobs.push_back(processed_job(3, JobState::Failed{"IO error"}));
    s.jobs.push_back(processed_job(4, JobState::Processing{1, 2}));
    s.jobs.push_back(processed_job(5, JobState::RolledBack{}));
    s.jobs.push_back(processed_job(6, JobState::Done{}));
    std::string full = html(components::processed_column(s));
    EXPECT_EQ(full.find("Nothing processed yet."), std::string::npos);
    std::vector<std::size_t> at;
    // The position of each card in the page gives its order, so the ids are listed in job order.
    for (int id : {3, 4, 5, 6}) at.push_back(full.find("id=\"processed-" + std::to_string(id) + "\""));
    for (std::size_t i = 0; i < at.size(); ++i) {
        // Must come before the comparison: npos is the largest value there is, so a missing last
        // card would otherwise pass as coming after the others.
        ASSERT_NE(at[i], std::string::npos);
        if (i) {
            EXPECT_LT(at[i - 1], at[i]);
        }
    }
    EXPECT_NE(full.find("<div class=\"banner red\">IO error</div>"), std::string::npos);
}

TEST(ProcessedCards, ResultsAreCappedAtFiftyRowsButCountedInFull) {
    Job job = processed_job(0, JobState::Done{});
    ExecutionReport report;
    report.rollback_path = "/media/CARD_0/rollback.vesk";
    // 120 results are well over the cap of 50, so the summary's 120 cannot have been counted from
    // the rows.
    for (int i = 0; i < 120; ++i) {
        report.succeeded.emplace_back("/media/CARD_0/old" + std::to_string(i) + ".mxf",
                                      "/media/CARD_0/new" + std::to_string(i) + ".mxf");
    }
    job.report = report;
    std::string card = html(components::processed_card(components::processed_item(job), false));
    EXPECT_NE(card.find("<div class=\"summary-line\"><b>120</b> succeeded · <b>0</b> failed</div>"), std::string::npos);
    // Each successful row carries one such mark, so counting marks counts rows.
    EXPECT_EQ(count_of(card, "mark ok"), 50);
    EXPECT_NE(card.find("<span class=\"mark ok\">✓</span> old0.mxf <span class=\"arrow\">→</span> new0.mxf"),
              std::string::npos);
    // Numbering starts at 0, so old49 is the fiftieth and last row and old50 the first one left
    // out.
    EXPECT_EQ(card.find("old50.mxf"), std::string::npos);
    EXPECT_NE(card.find("Rollback file: /media/CARD_0/rollback.vesk"), std::string::npos);
    EXPECT_NE(card.find("data-on-click=\"start_rollback\""), std::string::npos);
}

// The job is already rolled back but keeps the report of its run, so the card shows what failed,
// what verification found and the rollback's closing message together.
TEST(ProcessedCards, FailuresVerificationMessageAndTheButtonOnlyWhileDone) {
    Job job = processed_job(0, JobState::RolledBack{});
    ExecutionReport report;
    report.rollback_path = "/m/rollback.vesk";
    report.failed.emplace_back("/m/x.mxf", "IO error: Permission denied (os error 13)");
    report.verification = {"/m/y.mxf: missing"};
    job.report = report;
    job.message = "Rollback complete: 0 restored, 0 failed";
    std::string card = html(components::processed_card(components::processed_item(job), false));
    EXPECT_NE(card.find("<b>0</b> succeeded · <b>1</b> failed"), std::string::npos);
    // A failed row gives the full path and the reason, where a successful one shows just the two
    // file names.
    EXPECT_NE(card.find("<span class=\"mark err\">✗</span> /m/x.mxf: IO error: Permission denied (os error 13)"),
              std::string::npos);
    EXPECT_NE(card.find("<div class=\"banner amber\"><div class=\"banner-title\">Verification discrepancies</div>"
                        "<ul><li>/m/y.mxf: missing</li></ul></div>"),
              std::string::npos);
    EXPECT_NE(card.find("<div class=\"summary-line\">Rollback complete: 0 restored, 0 failed</div>"), std::string::npos);
    EXPECT_NE(card.find("Rollback file: /m/rollback.vesk"), std::string::npos);
    // The rollback path is set and shown, so it is the state, no longer Done, that takes the
    // button away.
    EXPECT_EQ(card.find("start_rollback"), std::string::npos);

    // Folded: the title, the toggle and the chip only.
    std::string folded = html(components::processed_card(components::processed_item(job), true));
    EXPECT_NE(folded.find("title=\"Expand\""), std::string::npos);
    // The card spells the state in two words, unlike the history row's RolledBack, but both use
    // the same class.
    EXPECT_NE(folded.find("<span class=\"chip rolledback\">Rolled back</span>"), std::string::npos);
    EXPECT_EQ(folded.find("summary-line"), std::string::npos);
    EXPECT_EQ(folded.find("rollback-path"), std::string::npos);
}

TEST(ProcessedCards, ProgressBarWidth) {
    // A total of zero must give an empty bar and not a division by zero.
    EXPECT_EQ(components::progress_width(0, 0), "width: 0%;");
    EXPECT_EQ(components::progress_width(3, 8), "width: 37.5%;");
    // One third is 33.333 percent and is cut to one decimal; whole percentages, as in the next
    // line, carry no decimal at all.
    EXPECT_EQ(components::progress_width(1, 3), "width: 33.3%;");
    EXPECT_EQ(components::progress_width(10, 10), "width: 100%;");
    std::string card = html(components::processed_card(
        components::processed_item(processed_job(0, JobState::Processing{0, 0})), false));
    // The same 0 of 0 case through the whole card: the width travels in a data attribute and not
    // in a style attribute.
    EXPECT_NE(card.find("data-vesk-style=\"width: 0%;\""), std::string::npos);
    EXPECT_NE(card.find(">0 / 0 files<"), std::string::npos);
}

}  // namespace
}  // namespace vesk
