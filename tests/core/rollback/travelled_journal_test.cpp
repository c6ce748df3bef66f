// A journal that travelled with its media: a card copied with `cp -a`, a shuttle drive mounted at
// another path. Undo of the copy must act on the copy, never on the folder it came from, and a
// journal edited to name files elsewhere must not reach them.
#include <gtest/gtest.h>

#include "core/rollback/execute_plan.h"
#include "core/rollback/history_file.h"
#include "core/rollback/history_json.h"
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

const char* const originals[] = {"A001C003_240314_R1AB.V01.mxf", "A001C003_240314_R1AB.A01.mxf"};
const char* const renamed[] = {"DAY1_A001C003.V01.mxf", "DAY1_A001C003.A01.mxf"};

void rename_card(const fs::path& card) {
    fs::create_directories(card);
    std::vector<PlanItem> plan;
    for (int i = 0; i < 2; ++i) {
        write_file(card / originals[i], std::string("track ") + originals[i]);
        plan.push_back(plan_item(card / originals[i], card / renamed[i]));
    }
    auto report = execute_plan(plan, Operation::Move, card, {});
    ASSERT_TRUE(report) << report.error().display();
    ASSERT_TRUE(report->failed.empty());
}

TEST(TravelledJournal, TheRunRecordsItsJournalsFolderAndOlderJournalsStillRead) {
    TempDir dir;
    rename_card(dir / "CARD");
    const std::string text = read_file(dir / "CARD" / "rollback.vesk");
    EXPECT_NE(text.find("\"journal_folder\": \"" + (dir / "CARD").string() + "\""), std::string::npos) << text;
    auto history = rollback::history_from_json(text);
    ASSERT_TRUE(history);
    EXPECT_EQ(history->runs[0].journal_folder, dir / "CARD");
    // A run written without the key (by an earlier version) reads as not recorded, and is written
    // back without it.
    auto old = rollback::run_from_json(R"({"created_utc": "t", "operation": "move", "entries": []})");
    ASSERT_TRUE(old);
    EXPECT_FALSE(old->journal_folder);
    EXPECT_EQ(rollback::run_to_json(*old).value().find("journal_folder"), std::string::npos);
}

TEST(TravelledJournal, UndoOfACopiedCardRestoresTheCopyAndLeavesTheCardAlone) {
    TempDir dir;
    const fs::path card = dir / "CARD", backup = dir / "CARD_backup";
    fs::create_directories(card);
    rename_card(card);
    fs::copy(card, backup, fs::copy_options::recursive);  // `cp -a CARD CARD_backup`

    std::vector<std::string> notes;
    rollback::UndoEvents events;
    events.note = [&](const std::string& n) { notes.push_back(n); };
    auto outcomes = rollback::execute_from(backup, 0, events);
    ASSERT_TRUE(outcomes) << outcomes.error().display();
    ASSERT_EQ(outcomes->size(), 2u);
    for (const auto& o : *outcomes) EXPECT_TRUE(o.outcome) << o.outcome.error();
    EXPECT_EQ(names_in(backup), (std::vector<std::string>{originals[1], originals[0], "rollback.vesk"}));
    EXPECT_EQ(names_in(card), (std::vector<std::string>{renamed[1], renamed[0], "rollback.vesk"}));
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_NE(notes[0].find("records runs journalled in " + card.string() + ", but it is now in " + backup.string()),
              std::string::npos)
        << notes[0];

    // The card's own journal still undoes the card.
    auto card_outcomes = rollback::execute_from(card, 0);
    ASSERT_TRUE(card_outcomes);
    EXPECT_EQ(names_in(card), (std::vector<std::string>{originals[1], originals[0], "rollback.vesk"}));
}

// Every run puts files into its journal's folder or beside where they were; an entry that does
// neither was put into the journal by hand, and is refused even when it names media.
TEST(TravelledJournal, AnEntryNoRunCouldHaveMadeIsRefused) {
    TempDir dir;
    const fs::path card = dir / "CARD", elsewhere = dir / "projects";
    fs::create_directories(card);
    fs::create_directories(elsewhere / "bin");
    write_file(elsewhere / "bin" / "master.mxf", "someone's only copy");
    write_file(card / "C.mxf", "c");
    RollbackHistory history{{{"t", "move",
                              {{card / "gone.mxf", elsewhere / "bin" / "master.mxf", EntryStatus::Done, {}},
                               {elsewhere / "A.mxf", elsewhere / "bin" / "B.mxf", EntryStatus::Done, {}},
                               {card / "B.mxf", card / "C.mxf", EntryStatus::Done, {}}},
                              card}}};
    ASSERT_TRUE(rollback::save_history(card, history));
    auto outcomes = rollback::execute_from(card, 0);
    ASSERT_TRUE(outcomes) << outcomes.error().display();
    ASSERT_EQ(outcomes->size(), 3u);
    EXPECT_TRUE((*outcomes)[0].outcome);  // C.mxf back to B.mxf, inside the card
    for (int i : {1, 2}) {
        ASSERT_FALSE((*outcomes)[i].outcome);
        EXPECT_EQ((*outcomes)[i].outcome.error().kind(), ErrorKind::Refused);
        EXPECT_NE((*outcomes)[i].outcome.error().display().find("so no run journalled there made it; not undone"),
                  std::string::npos)
            << (*outcomes)[i].outcome.error();
    }
    EXPECT_EQ(read_file(elsewhere / "bin" / "master.mxf"), "someone's only copy");
    EXPECT_EQ(names_in(card), (std::vector<std::string>{"B.mxf", "rollback.vesk"}));
}

}  // namespace
}  // namespace vesk
