// Hostile rollback files found while fuzzing the reader. A folder dropped on the window is
// read before anything else happens, so its rollback file must give an error, never a crash.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>

#include "core/rollback/history_file.h"
#include "core/rollback/history_json.h"
#include "tests/support/test_support.h"

namespace vesk {
namespace {

std::string nested(std::size_t depth, const std::string& open, const std::string& inner, const std::string& close) {
    std::string text;
    text.reserve(depth * (open.size() + close.size()) + inner.size());
    for (std::size_t i = 0; i < depth; ++i) text += open;
    text += inner;
    for (std::size_t i = 0; i < depth; ++i) text += close;
    return text;
}

// A million levels of brackets (2 MB) used to overflow the stack while the parsed tree was
// freed. Deep nesting now stops the read with an error at the level where it goes too deep.
TEST(RollbackFuzzRegressions, DeepNestingIsAnErrorNotACrash) {
    struct Case {
        const char* name;
        std::string text;
    };
    const Case cases[] = {
        {"arrays", nested(1000000, "[", "", "]")},
        {"objects under runs", "{\"runs\":" + nested(500000, "{\"a\":", "1", "}") + "}"},
        {"unclosed arrays", std::string(1000000, '[')},
        {"inside an ignored key of an entry",
         R"({"runs":[{"created_utc":"2026-01-01T00:00:00Z","entries":[{"original_path":"/a","new_path":"/b","status":"Done","x":)" +
             nested(300000, "[", "", "]") + "}]}]}"},
    };
    for (const Case& c : cases) {
        auto history = rollback::history_from_json(c.text);
        ASSERT_FALSE(history) << c.name;
        EXPECT_EQ(history.error().kind(), ErrorKind::Json) << c.name;
        auto run = rollback::run_from_json(c.text);
        EXPECT_FALSE(run) << c.name;
    }
    // The message says what and where.
    auto deep = rollback::history_from_json(nested(300, "[", "", "]"));
    ASSERT_FALSE(deep);
    EXPECT_EQ(deep.error().display(), "JSON parsing error: nesting deeper than 256 levels at line 1 column 257");

    // The folder's history fails to load instead of taking the program down.
    test::TempDir dir;
    test::write_file(dir / "rollback.vesk", cases[0].text);
    auto loaded = rollback::load_history(dir.path());
    ASSERT_FALSE(loaded);
    EXPECT_EQ(loaded.error().kind(), ErrorKind::Json);
}

TEST(RollbackFuzzRegressions, ModestNestingInIgnoredKeysStillReads) {
    const std::string text =
        R"({"runs":[{"created_utc":"2026-01-01T00:00:00Z","operation":"move","extra":)" + nested(100, "{\"k\":[", "null", "]}") +
        R"(,"entries":[{"original_path":"/a","new_path":"/b","status":"Done"}]}]})";
    auto history = rollback::history_from_json(text);
    ASSERT_TRUE(history) << history.error().display();
    ASSERT_EQ(history->runs.size(), 1u);
    EXPECT_EQ(history->runs[0].entries.at(0).status, EntryStatus::Done);
}

// Media handed over by someone else may hold anything under a history file's name. Reading a
// FIFO blocked until a writer came (the window looks for history when a folder is dropped, so
// it froze), and a link to a device was read as a file (/dev/zero: until memory ran out).
TEST(RollbackFuzzRegressions, HistoryFileThatIsNotARegularFileIsAnIoError) {
    test::TempDir dir;
    ASSERT_EQ(::mkfifo((dir / "rollback.vesk").c_str(), 0600), 0);
    std::filesystem::create_directories(dir / "device");
    std::filesystem::create_symlink("/dev/null", dir / "device" / "rollback-old.vesk");
    std::filesystem::create_directories(dir / "folder" / "rollback.vesk");
    ::alarm(30);  // a blocked read ends the test instead of hanging it
    for (const char* folder : {"", "device", "folder"}) {
        SCOPED_TRACE(folder);
        auto history = rollback::load_history(dir / folder);
        ASSERT_FALSE(history);
        EXPECT_EQ(history.error().kind(), ErrorKind::Io) << history.error().display();
    }
    auto fifo = rollback::load_history(dir.path());
    ASSERT_FALSE(fifo);
    EXPECT_EQ(fifo.error().display(), "IO error: Invalid argument (os error 22): " + (dir / "rollback.vesk").string());
    ::alarm(0);
}

}  // namespace
}  // namespace vesk
