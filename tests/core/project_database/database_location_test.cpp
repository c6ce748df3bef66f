// Where the project database lives, the move from the older location, and how paths reach
// SQLite. Each test sets HOME / VESK_MEMORY_DB itself and restores them afterwards.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "core/project_database/memory_store.h"
#include "tests/core/project_database/memory_test_support.h"
#include "tests/support/test_support.h"

namespace vesk {
namespace {

namespace fs = std::filesystem;
using test::EnvGuard;
using test::TempDir;

// Checks which file the store uses when the environment decides, and what becomes of databases
// left in older places. The first two tests compare computed paths with tables of variable
// settings and open no store. The others set the variables through guards, call
// MemoryStore::open() and then look at the disk or read a value back. The guards have to be in
// place before open(), which takes its path from them, while open_at() takes a path directly and
// serves to plant older databases.
TEST(DatabasePath, FollowsOverrideThenConfigHomeThenHome) {
    struct Case {
        // In these tables nullopt stands for a variable that is not set at all, which differs from
        // one set to an empty value.
        std::optional<std::string> override_path;
        std::optional<std::string> xdg;
        std::optional<std::string> home;
        fs::path expected;
    };
    // The first row sets all three variables and the override wins. The later rows take them away
    // one by one, down to the last, where nothing is set and the path starts at the working
    // directory.
    const Case cases[] = {
        {"/data/shows/vesk.db", "/xdg", "/home/ae", "/data/shows/vesk.db"},
        {"relative/db", std::nullopt, std::nullopt, "relative/db"},
        {"", std::nullopt, "/home/ae", ""},  // set but empty is still an override, taken as given
        {std::nullopt, "/srv/ae/config", "/home/ae", "/srv/ae/config/Quorelworks/Vesk/vesk.db"},
        {std::nullopt, "/srv/ae/config", std::nullopt, "/srv/ae/config/Quorelworks/Vesk/vesk.db"},
        // Empty or relative XDG_CONFIG_HOME is ignored, as the XDG base-directory rules say.
        {std::nullopt, "", "/home/ae", "/home/ae/.config/Quorelworks/Vesk/vesk.db"},
        {std::nullopt, "config", "/home/ae", "/home/ae/.config/Quorelworks/Vesk/vesk.db"},
        {std::nullopt, std::nullopt, "/home/ae", "/home/ae/.config/Quorelworks/Vesk/vesk.db"},
        {std::nullopt, std::nullopt, std::nullopt, "./Quorelworks/Vesk/vesk.db"},
    };
    for (const auto& c : cases) {
        // The guards live for one pass of the loop, so the settings of one row do not reach the
        // next.
        EnvGuard db("VESK_MEMORY_DB", c.override_path);
        EnvGuard xdg("XDG_CONFIG_HOME", c.xdg);
        EnvGuard home("HOME", c.home);
        EXPECT_EQ(database_path(), c.expected) << c.expected;
    }
}

TEST(DatabasePath, OlderLocationsNewestFirstNeverTheCurrentOne) {
    struct Case {
        std::optional<std::string> xdg;
        std::optional<std::string> home;
        std::vector<fs::path> expected;
    };
    // In the first row the current database is the one under HOME, so only the lower-case place is
    // older. Once XDG_CONFIG_HOME points elsewhere, the place under HOME becomes an older one too
    // and comes first. Without HOME there is no older place to name.
    const Case cases[] = {
        {std::nullopt, "/home/ae", {"/home/ae/.config/vesk/vesk.db"}},
        {"/srv/cfg", "/home/ae", {"/home/ae/.config/Quorelworks/Vesk/vesk.db", "/home/ae/.config/vesk/vesk.db"}},
        {"/home/ae/.config/", "/home/ae", {"/home/ae/.config/vesk/vesk.db"}},  // the same folder
        {"/srv/cfg", std::nullopt, {}},
        {std::nullopt, std::nullopt, {}},
    };
    for (const auto& c : cases) {
        EnvGuard xdg("XDG_CONFIG_HOME", c.xdg);
        EnvGuard home("HOME", c.home);
        EXPECT_EQ(older_database_paths(), c.expected) << c.xdg.value_or("(unset)");
    }
}

TEST(MemoryStoreOpen, CreatesMissingFoldersForOverride) {
    TempDir dir;
    // Neither "a" nor "a/b" exists yet, so open() has to create both levels.
    const fs::path path = dir / "a" / "b" / "vesk.db";
    EnvGuard db("VESK_MEMORY_DB", path.string());
    {
        // The inner scope closes the store before the file is inspected over a second connection.
        auto store = MemoryStore::open();
        ASSERT_TRUE(store) << store.error().display();
        ASSERT_TRUE(store->save("Show", ProjectSettings::defaults()));
    }
    ASSERT_TRUE(fs::is_regular_file(path));
    test::RawDb raw(path);
    // Names starting with "sqlite_" belong to SQLite itself, such as the automatic indexes behind
    // unique columns, and are left out. What remains is the whole schema, so a new table or index
    // has to be added here.
    EXPECT_EQ(raw.rows("SELECT name FROM sqlite_master WHERE type IN ('table','index') "
                       "AND name NOT LIKE 'sqlite_%' ORDER BY name"),
              (std::vector<std::string>{"app_state", "idx_project_folders_project", "project_folders", "projects"}));
    EXPECT_EQ(raw.columns_of("projects").size(), 14u);
    EXPECT_EQ(raw.rows("SELECT project FROM projects"), std::vector<std::string>{"Show"});
}

TEST(MemoryStoreOpen, UsesConfigFolderUnderHome) {
    TempDir home_dir;
    EnvGuard db("VESK_MEMORY_DB", std::nullopt);
    EnvGuard xdg("XDG_CONFIG_HOME", std::nullopt);
    EnvGuard home("HOME", home_dir.path().string());
    ASSERT_TRUE(MemoryStore::open());
    EXPECT_TRUE(fs::is_regular_file(home_dir / ".config/Quorelworks/Vesk/vesk.db"));
}

TEST(MemoryStoreOpen, WithoutHomeUsesWorkingDirectory) {
    TempDir dir;
    // The fallback path is relative, so without this the database would land in whatever folder
    // the tests were started from.
    test::CwdGuard cwd(dir.path());
    EnvGuard db("VESK_MEMORY_DB", std::nullopt);
    EnvGuard xdg("XDG_CONFIG_HOME", std::nullopt);
    EnvGuard home("HOME", std::nullopt);
    ASSERT_TRUE(MemoryStore::open());
    EXPECT_TRUE(fs::is_regular_file(dir / "Quorelworks/Vesk/vesk.db"));
}

TEST(MemoryStoreOpen, MovesDatabaseFromOlderLocation) {
    TempDir home_dir;
    EnvGuard db("VESK_MEMORY_DB", std::nullopt);
    EnvGuard xdg("XDG_CONFIG_HOME", std::nullopt);
    EnvGuard home("HOME", home_dir.path().string());
    const fs::path legacy = home_dir / ".config/vesk/vesk.db";
    fs::create_directories(legacy.parent_path());
    {
        // The old store is closed at the end of this scope, so the file is complete and has no
        // open connection when it is moved.
        auto old_store = MemoryStore::open_at(legacy);
        ASSERT_TRUE(old_store);
        ASSERT_TRUE(old_store->set_last_project("Old show"));
    }
    auto store = MemoryStore::open();
    ASSERT_TRUE(store) << store.error().display();
    EXPECT_FALSE(fs::exists(legacy));
    EXPECT_TRUE(fs::is_regular_file(home_dir / ".config/Quorelworks/Vesk/vesk.db"));
    // Reading the old value back tells a real move from a new, empty database at the new path.
    EXPECT_EQ(store->last_project().value(), "Old show");
}

TEST(MemoryStoreOpen, OlderDatabaseNeverReplacesCurrentOne) {
    TempDir home_dir;
    EnvGuard db("VESK_MEMORY_DB", std::nullopt);
    EnvGuard xdg("XDG_CONFIG_HOME", std::nullopt);
    EnvGuard home("HOME", home_dir.path().string());
    const fs::path legacy = home_dir / ".config/vesk/vesk.db";
    fs::create_directories(legacy.parent_path());
    // Each of these stores is a temporary that closes at the end of its statement, so the next
    // line finds no connection open.
    ASSERT_TRUE(MemoryStore::open_at(legacy)->set_last_project("Old show"));
    ASSERT_TRUE(MemoryStore::open()->set_last_project("Current show"));  // moves it once
    // The move above emptied this place, so this creates a second old database for the next open()
    // to leave alone.
    ASSERT_TRUE(MemoryStore::open_at(legacy)->set_last_project("Recreated"));

    auto store = MemoryStore::open();
    ASSERT_TRUE(store);
    EXPECT_EQ(store->last_project().value(), "Current show");
    EXPECT_TRUE(fs::exists(legacy));  // left alone once a current database exists
}

// With XDG_CONFIG_HOME set, the database of the place used so far (under HOME) is moved there
// once, before the older lower-case place is considered; later opens leave both places alone.
TEST(MemoryStoreOpen, ConfigHomeTakesTheDatabaseFromUnderHomeOnce) {
    // Two separate folders, so that the place under XDG_CONFIG_HOME and the one under HOME are
    // different and the latter counts as older.
    TempDir home_dir, config_dir;
    EnvGuard db("VESK_MEMORY_DB", std::nullopt);
    EnvGuard home("HOME", home_dir.path().string());
    EnvGuard xdg("XDG_CONFIG_HOME", config_dir.path().string());
    const fs::path under_home = home_dir / ".config/Quorelworks/Vesk/vesk.db";
    const fs::path oldest = home_dir / ".config/vesk/vesk.db";
    fs::create_directories(under_home.parent_path());
    fs::create_directories(oldest.parent_path());
    // Each planted database holds a different last project, so the value read after the move tells
    // which of them was taken.
    ASSERT_TRUE(MemoryStore::open_at(under_home)->set_last_project("Current show"));
    ASSERT_TRUE(MemoryStore::open_at(oldest)->set_last_project("Oldest show"));

    auto store = MemoryStore::open();
    ASSERT_TRUE(store) << store.error().display();
    EXPECT_EQ(store->last_project().value(), "Current show");
    EXPECT_TRUE(fs::is_regular_file(config_dir / "Quorelworks/Vesk/vesk.db"));
    EXPECT_FALSE(fs::exists(under_home));
    EXPECT_TRUE(fs::exists(oldest));  // not merged into a database that already exists

    // Puts a database back at the place just emptied. The current one exists by now, so the next
    // open() must neither move this file nor read it.
    ASSERT_TRUE(MemoryStore::open_at(under_home)->set_last_project("Recreated"));
    EXPECT_EQ(MemoryStore::open()->last_project().value(), "Current show");
    EXPECT_TRUE(fs::exists(under_home));
}

TEST(MemoryStoreOpen, ConfigHomeTakesTheOldestDatabaseWhenNothingNewerExists) {
    TempDir home_dir, config_dir;
    EnvGuard db("VESK_MEMORY_DB", std::nullopt);
    EnvGuard home("HOME", home_dir.path().string());
    // The config folder itself is missing, so its folders have to be created before the old file
    // can be moved into them.
    EnvGuard xdg("XDG_CONFIG_HOME", (config_dir / "not-yet-created").string());
    const fs::path oldest = home_dir / ".config/vesk/vesk.db";
    fs::create_directories(oldest.parent_path());
    ASSERT_TRUE(MemoryStore::open_at(oldest)->set_last_project("Oldest show"));

    auto store = MemoryStore::open();
    ASSERT_TRUE(store) << store.error().display();
    EXPECT_EQ(store->last_project().value(), "Oldest show");
    EXPECT_FALSE(fs::exists(oldest));
    EXPECT_TRUE(fs::is_regular_file(config_dir / "not-yet-created/Quorelworks/Vesk/vesk.db"));
}

TEST(MemoryStoreOpen, OverrideSkipsTheOlderLocation) {
    TempDir home_dir;
    const fs::path legacy = home_dir / ".config/vesk/vesk.db";
    fs::create_directories(legacy.parent_path());
    // Plants a database that open() would move if it looked at the older places. The override
    // below has to prevent that.
    ASSERT_TRUE(MemoryStore::open_at(legacy));
    EnvGuard home("HOME", home_dir.path().string());
    EnvGuard db("VESK_MEMORY_DB", (home_dir / "override.db").string());
    ASSERT_TRUE(MemoryStore::open());
    EXPECT_TRUE(fs::exists(legacy));
    // With an override, the default folder under HOME is not even created.
    EXPECT_FALSE(fs::exists(home_dir / ".config/Quorelworks"));
}

TEST(MemoryStoreOpen, UncreatableFolderIsIoError) {
    TempDir dir;
    test::write_file(dir / "plain-file", "x");
    // A regular file stands where a parent folder is needed, so creating "sub" fails with ENOTDIR,
    // which is error 20 on Linux.
    EnvGuard db("VESK_MEMORY_DB", (dir / "plain-file" / "sub" / "vesk.db").string());
    auto store = MemoryStore::open();
    ASSERT_FALSE(store);
    EXPECT_EQ(store.error().kind(), ErrorKind::Io);
    // The message names the folder that could not be created, not the database file inside it.
    EXPECT_EQ(store.error().display(), "IO error: Not a directory (os error 20): " + (dir / "plain-file" / "sub").string());
}

TEST(MemoryStoreOpen, NotADatabaseIsDatabaseError) {
    TempDir dir;
    // A full 4096 bytes of text without the header that SQLite expects at the start of a database.
    test::write_file(dir / "vesk.db", std::string(4096, 'x'));
    EnvGuard db("VESK_MEMORY_DB", (dir / "vesk.db").string());
    auto store = MemoryStore::open();
    ASSERT_FALSE(store);
    EXPECT_EQ(store.error().display(), "Project memory database error: file is not a database");
    // The refused file keeps its content byte for byte: a failed open must not replace it with a
    // new database.
    EXPECT_EQ(test::read_file(dir / "vesk.db"), std::string(4096, 'x'));
}

TEST(MemoryStoreOpen, UnopenableFileIsDatabaseError) {
    TempDir dir;
    // The path exists but is a folder, which SQLite cannot open as a database file.
    fs::create_directories(dir / "is-a-folder");
    auto store = MemoryStore::open_at(dir / "is-a-folder");
    ASSERT_FALSE(store);
    EXPECT_EQ(store.error().kind(), ErrorKind::Database);
}

// Names that SQLite would otherwise read as a URI or as its in-memory database are plain
// files relative to the working directory: the settings must land on disk, in that file.
TEST(MemoryStoreOpen, RelativeNamesAreNeverInterpretedBySqlite) {
    // Read as a URI, the first name would give a database in memory and the second a file called
    // "shows.db" without the prefix. The third is SQLite's own name for a database in memory, and
    // the last is an ordinary name for comparison.
    const char* names[] = {"file:vesk.db?mode=memory", "file:shows.db", ":memory:", "plain.db"};
    for (const char* name : names) {
        TempDir dir;
        test::CwdGuard cwd(dir.path());
        EnvGuard db("VESK_MEMORY_DB", name);
        // This store closes at the end of the statement. A database in memory would vanish with
        // it, so the second open() below finds "Show" only if it was written to disk.
        ASSERT_TRUE(MemoryStore::open()->set_last_project("Show")) << name;
        ASSERT_TRUE(fs::is_regular_file(dir / name)) << name;
        EXPECT_EQ(MemoryStore::open()->last_project().value(), "Show") << name;
    }
}

TEST(MemoryStoreOpen, EmptyOverrideFailsInsteadOfUsingATemporaryDatabase) {
    TempDir dir;
    test::CwdGuard cwd(dir.path());
    EnvGuard db("VESK_MEMORY_DB", "");
    auto store = MemoryStore::open();
    ASSERT_FALSE(store);
    EXPECT_EQ(store.error().kind(), ErrorKind::Database);
}

}  // namespace
}  // namespace vesk
