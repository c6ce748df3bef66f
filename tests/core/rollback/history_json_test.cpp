/*
 * Fixes the JSON form of a rollback journal from both sides: the exact text written for a history,
 * and what the reader accepts or refuses. The writing tests build a history in memory, turn it
 * into text and compare that text or read it back; the reading tests start from literal JSON and
 * check the records or the error message. The last test sends the same texts through a file, run
 * by run, and takes the whole-text functions, which the tests before it cover, as the reference.
 * No state passes between the tests.
 */
#include <gtest/gtest.h>

#include "core/rollback/history_file.h"
#include "core/rollback/history_json.h"
#include "tests/support/test_support.h"

namespace vesk::rollback {
namespace {

// The text is compared byte for byte, so indentation, key order and the missing final newline are
// all part of the format. The two entries show that "error" is written only when it is set, and
// neither has an "original_identity" key because neither has an identity. A run without entries
// keeps its key, with "[]" on the same line.
TEST(HistoryJson, WritesTheFixedLayout) {
    RollbackHistory history{{
        {"2024-03-14T10:22:33Z", "move",
         {{"/m/a.mxf", "/m/b.mxf", EntryStatus::Done, std::nullopt},
          {"/m/c.mxf", "/m/d.mxf", EntryStatus::Failed, "No such file or directory (os error 2)"}}},
        {"2024-03-15T00:00:00Z", "copy", {}},
    }};
    const std::string expected = R"json({
  "runs": [
    {
      "created_utc": "2024-03-14T10:22:33Z",
      "operation": "move",
      "entries": [
        {
          "original_path": "/m/a.mxf",
          "new_path": "/m/b.mxf",
          "status": "Done"
        },
        {
          "original_path": "/m/c.mxf",
          "new_path": "/m/d.mxf",
          "status": "Failed",
          "error": "No such file or directory (os error 2)"
        }
      ]
    },
    {
      "created_utc": "2024-03-15T00:00:00Z",
      "operation": "copy",
      "entries": []
    }
  ]
})json";
    EXPECT_EQ(history_to_json(history).value(), expected);
    // A history without runs still writes the "runs" key, since a text without it is refused on
    // reading.
    EXPECT_EQ(history_to_json(RollbackHistory{}).value(), "{\n  \"runs\": []\n}");
}

// The tab in the second path is one character in memory and must come out as a backslash and a t,
// while ü stays as its own UTF-8 bytes. Reading back proves that both forms return to the same
// path.
TEST(HistoryJson, WritesNonAsciiPathsAsTheirTextAndEscapesOnlyWhatJsonNeeds) {
    RollbackRecord run{"t", "move", {{"/m/Szene \"1\"/ü.mxf", "/m/a\tb.mxf", EntryStatus::Planned, {}}}};
    std::string text = run_to_json(run).value();
    EXPECT_NE(text.find(R"("original_path": "/m/Szene \"1\"/ü.mxf")"), std::string::npos) << text;
    EXPECT_NE(text.find(R"("new_path": "/m/a\tb.mxf")"), std::string::npos) << text;
    EXPECT_EQ(run_from_json(text).value(), run);
}

// The byte 0xff occurs in no UTF-8 text, though a Linux file name may hold it. The write fails as
// a whole rather than storing a changed path, which an undo could not find again.
TEST(HistoryJson, RefusesToWriteAPathThatIsNotUtf8) {
    RollbackHistory history{{{"t", "move", {{"/m/\xff.mxf", "/m/b.mxf", EntryStatus::Planned, {}}}}}};
    auto result = history_to_json(history);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().display(), "JSON parsing error: path contains invalid UTF-8 characters");
}

// The second entry is Done and has an error text, so the two must be kept independently of each
// other. The identity uses the largest unsigned 64-bit inode and a negative time, which a signed
// or a floating-point number on the way would spoil.
TEST(HistoryJson, ReadsWhatItWrites) {
    RollbackHistory history{{{"2024-03-14T10:22:33Z", "copy",
                              {{"/a", "/b", EntryStatus::RolledBack, {}},
                               {"/c", "/d", EntryStatus::Done, "original /c already exists"},
                               {"/e", "/f", EntryStatus::Planned, {},
                                FileIdentity{66306, 18446744073709551615u, 52428800, -1'000'000'001}}}}}};
    const std::string text = history_to_json(history).value();
    // The identity is one string of four numbers joined by colons, in the order device, inode,
    // size, mtime_ns.
    EXPECT_NE(text.find(R"("original_identity": "66306:18446744073709551615:52428800:-1000000001")"), std::string::npos)
        << text;
    EXPECT_EQ(history_from_json(text).value(), history);
}

TEST(HistoryJson, ReadingIsLenientWhereTheFormatAllows) {
    // Keys in any order, unknown keys (even twice) ignored, "error": null, no "operation".
    auto history = history_from_json(R"({"extra": 1, "runs": [{"entries": [
        {"status": "Done", "error": null, "new_path": "/b", "original_path": "/a", "x": 1, "x": 2}],
        "created_utc": "t"}], "extra": {"nested": true}})");
    ASSERT_TRUE(history) << history.error().display();
    ASSERT_EQ(history->runs.size(), 1u);
    // A run without "operation" reads as "rename"; "created_utc" and "entries" have no such
    // default and give an error when missing.
    EXPECT_EQ(history->runs[0].operation, "rename");
    EXPECT_EQ(history->runs[0].entries[0], (RollbackEntry{"/a", "/b", EntryStatus::Done, std::nullopt}));
}

TEST(HistoryJson, ReadingErrorsNameTheProblemAndWhereItIs) {
    struct Case {
        const char* text;
        const char* message;
    } cases[] = {
        {"{}", "missing field `runs` at line 1 column 2"},
        {"{\"runs\": [{\"operation\": \"move\", \"entries\": []}]}",
         "missing field `created_utc` at line 1 column 46"},
        {"{\"runs\": [{\"created_utc\": \"t\"}]}", "missing field `entries` at line 1 column 30"},
        {"{\"runs\": [{\"created_utc\": \"t\", \"entries\": [{\"new_path\": \"/b\", \"status\": \"Done\"}]}]}",
         "missing field `original_path` at line 1 column 79"},
        {"{\"runs\": [{\"created_utc\": \"t\", \"entries\": [{\"original_path\": \"/a\", \"status\": \"Done\"}]}]}",
         "missing field `new_path` at line 1 column 84"},
        {"{\"runs\": [{\"created_utc\": \"t\", \"entries\": [{\"original_path\": \"/a\", \"new_path\": \"/b\"}]}]}",
         "missing field `status` at line 1 column 84"},
        {"{\"runs\": [], \"runs\": []}", "duplicate field `runs` at line 1 column 19"},
        {"{\"runs\": [{\n  \"created_utc\": \"t\",\n  \"entries\": [],\n  \"created_utc\": \"u\"}]}",
         "duplicate field `created_utc` at line 4 column 15"},
        {"{\"runs\": [{\"created_utc\": \"t\", \"entries\": [{\"original_path\": \"/a\", \"new_path\": \"/b\", "
         "\"status\": \"Done\", \"status\": \"Done\"}]}]}",
         "duplicate field `status` at line 1 column 111"},
        {"{\"runs\": [{\"created_utc\": \"t\", \"entries\": [{\"original_path\": \"/a\", \"new_path\": \"/b\", "
         "\"status\": \"done\"}]}]}",
         "unknown variant `done`, expected one of `Planned`, `Done`, `Failed`, `RolledBack` at line 1 column 101"},
        {"{\"runs\": {}}", "invalid type: map, expected a sequence of runs at line 1 column 11"},
        {"{\"runs\": [{\"created_utc\": 5, \"entries\": []}]}",
         "invalid type: integer `5`, expected a string at line 1 column 28"},
        {"[]", "invalid type: sequence, expected struct RollbackHistory at line 1 column 2"},
        {"{\"runs\": [{\"created_utc\": \"t\", \"entries\": [{\"original_path\": \"/a\\u0000b\", \"new_path\": \"/b\", "
         "\"status\": \"Done\"}]}]}",
         "path contains a NUL character at line 1 column 72"},
        {"{\"runs\": [{\"created_utc\": \"t\", \"entries\": [{\"original_path\": \"/a\", \"new_path\": \"/b\", "
         "\"status\": \"Done\", \"original_identity\": \"1:2:3\"}]}]}",
         "invalid file identity `1:2:3`, expected device:inode:size:mtime_ns at line 1 column 131"},
    };
    for (const auto& c : cases) {
        auto result = history_from_json(c.text);
        ASSERT_FALSE(result) << c.text;
        EXPECT_EQ(result.error().display(), std::string("JSON parsing error: ") + c.message) << c.text;
    }
}

// Text that is not JSON at all gives the parser's own wording, with a comma between line and
// column, unlike the field errors above. An empty text and text after the closing brace count as
// syntax errors too.
TEST(HistoryJson, SyntaxErrorsCarryTheParsersPosition) {
    for (const char* text : {"", "{\"runs\": [}", "{\n  \"runs\": [\n  ,]}", "{\"runs\": []} x"}) {
        auto result = history_from_json(text);
        ASSERT_FALSE(result) << text;
        EXPECT_EQ(result.error().kind(), ErrorKind::Json);
        EXPECT_TRUE(result.error().payload().starts_with("parse error at line ")) << result.error().payload();
    }
    // The stray comma stands after two spaces on the third line, hence column 3.
    EXPECT_NE(history_from_json("{\n  \"runs\": [\n  ,]}").error().payload().find("line 3, column 3"),
              std::string::npos);
}

TEST(HistoryJson, TheOlderLayoutIsOneRunAtTopLevel) {
    auto run = run_from_json(R"({"created_utc": "t", "entries": [{"original_path": "/a", "new_path": "/b",
                                "status": "Planned"}]})");
    ASSERT_TRUE(run) << run.error().display();
    EXPECT_EQ(run->operation, "rename");
    EXPECT_EQ(run->entries.size(), 1u);
    // A history object is no run: it has neither "created_utc" nor "entries", which a run must
    // have.
    EXPECT_FALSE(run_from_json(R"({"runs": []})"));
}

}  // namespace
}  // namespace vesk::rollback

namespace vesk::rollback {
namespace {

// The journal read from a file run by run must accept and refuse exactly what the reading of the
// whole text does, with the same first error, also when the chunks of the file split a key.
TEST(HistoryJson, ReadingRunByRunAgreesWithReadingTheWholeText) {
    const std::string run = R"({"created_utc": "t", "operation": "copy", "entries": [
        {"original_path": "/m/a.mxf", "new_path": "/d/b.mxf", "status": "Done", "original_identity": "1:2:3:4"}]})";
    // The key starts at byte 2 and is 3,145,728 bytes long, so it runs over the chunk borders at
    // 1, 2 and 3 MiB.
    const std::string long_name(3 << 20, 'x');  // a key across the reader's 1 MiB chunks
    // Several texts go wrong only after a good first run: an unknown status in the second, a
    // second "runs" key, a missing last brace. There the run-by-run reader may have handed out a
    // run before it meets the error.
    const std::string cases[] = {
        R"({"runs": [)" + run + "," + run + "]}",
        R"({"runs": []})",
        R"({"other": {"deep": [1, 2]}, "runs": [)" + run + "]}",
        R"({"runs": [)" + run + R"(, {"created_utc": "t", "entries": [{"original_path": "/a", "new_path": "/b", "status": "Gone"}]}]})",
        R"({"runs": [)" + run + R"(], "runs": []})",
        R"({"runs": {}})",
        R"({"runs": [)" + run + "]",
        R"({"run": []})",
        R"({")" + long_name + R"(": 1, "runs": [)" + run + "]}",
        "",
    };
    test::TempDir dir;
    for (const std::string& text : cases) {
        const auto whole = history_from_json(text);
        const auto path = dir / "rollback.vesk";
        test::write_file(path, text);
        RollbackHistory streamed;
        auto file = open_history_file(path);
        // Opening must succeed even for the empty file; what is wrong with the content shows only
        // in the read.
        ASSERT_TRUE(file);
        std::vector<std::string> texts;
        // begin and end are byte offsets into the file, end exclusive. In the first case the text
        // before the first run is 10 bytes long, so its range is 10 to 10 + run.size().
        auto read = read_history_runs(file->get(), [&](RollbackRecord&& r, std::size_t begin, std::size_t end) -> Result<void> {
            streamed.runs.push_back(std::move(r));
            texts.push_back(text.substr(begin, end - begin));
            return {};
        });
        // One case is over 3 MB long, so failure messages show only its first 60 bytes.
        const std::string shown = text.substr(0, 60);
        // Must stop the test on a mismatch, because the lines below take the error or the value of
        // both results together.
        ASSERT_EQ(bool(read), bool(whole)) << shown << (whole ? "" : whole.error().display());
        if (!whole) {
            // The equal text includes line and column, so the streaming reader must count them
            // from the start of the file, not of a chunk or a run.
            EXPECT_EQ(read.error().display(), whole.error().display()) << shown;
            continue;
        }
        EXPECT_EQ(streamed, *whole) << shown;
        // Each run's offsets give its object, readable alone; and written back piece by piece, the
        // runs make the same text as the whole history written at once.
        for (std::size_t i = 0; i < texts.size(); ++i) EXPECT_EQ(run_from_json(texts[i]).value(), whole->runs[i]);
        std::string pieces;
        // The writer asks for the runs by index and hands out the text in pieces; the view owns
        // nothing, so the callback copies it at once.
        auto written = write_history_runs(
            whole->runs.size(), [&](std::size_t i) -> Result<RollbackRecord> { return whole->runs[i]; },
            [&](std::string_view piece) -> Result<void> {
                pieces += piece;
                return {};
            });
        ASSERT_TRUE(written);
        // Compared with the rewritten history, not with the input, whose spacing differs and whose
        // unknown keys are dropped on reading.
        EXPECT_EQ(pieces, history_to_json(*whole).value()) << shown;
    }
}

}  // namespace
}  // namespace vesk::rollback
