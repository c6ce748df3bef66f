// Reading and writing one project's settings, and resetting, deleting, renaming and listing
// projects, on a real database file.
#include <gtest/gtest.h>

#include "core/project_database/memory_store.h"
#include "tests/core/project_database/memory_test_support.h"
#include "tests/support/test_support.h"

namespace vesk {
namespace {

namespace fs = std::filesystem;
using test::RawDb;
using test::TempDir;

// GoogleTest builds a new fixture object for each test, so each one starts with its own TempDir
// and a newly opened store, and nothing saved by one test is seen by another. Tests work through
// the helpers below and open a RawDb on path() where they need to see or alter the stored columns
// themselves.
class ProjectOperations : public ::testing::Test {
protected:
    // A fatal failure here makes GoogleTest skip the test body, so store() is not reached with an
    // empty store_.
    void SetUp() override {
        auto opened = MemoryStore::open_at(path());
        ASSERT_TRUE(opened) << opened.error().display();
        store_.emplace(std::move(*opened));
    }
    fs::path path() const { return dir_ / "vesk.db"; }
    MemoryStore& store() { return *store_; }

    // The store answers in two layers: an error, or a success that may hold no settings. An error
    // is recorded as a test failure and then returned as nullopt, so a test expecting nullopt
    // still fails when the read itself broke.
    std::optional<ProjectSettings> get(std::string_view project) {
        auto settings = store().get(project);
        EXPECT_TRUE(settings) << settings.error().display();
        return settings ? *settings : std::nullopt;
    }
    // ASSERT_TRUE returns from this helper only. After a failed save the calling test is marked as
    // failed but runs on.
    void save(std::string_view project, const ProjectSettings& settings) {
        auto saved = store().save(project, settings);
        ASSERT_TRUE(saved) << saved.error().display();
    }
    std::vector<std::string> projects() { return store().list_projects().value(); }

    // Keep dir_ declared before store_: members are destroyed in reverse order, so the store goes
    // before the directory that holds its file.
    TempDir dir_;
    std::optional<MemoryStore> store_;
};

// Each field gets a value other than the one DefaultsAreTheDocumentedValues expects, so a field
// that is dropped or not written shows up as a difference. Keep that true when a field is added.
ProjectSettings learned_settings() {
    ProjectSettings s;
    s.mode = NamingMode::Variables;
    s.pattern = "{camera}_{track}";
    s.prefix = "ÉTÉ \"24\"";  // quotes and non-ASCII go through the bound parameters untouched
    s.res_marker = false;
    s.in_place = false;
    s.operation = Operation::Move;
    s.slash_mode = SlashMode::Right;
    s.slash_separator = "/";
    s.slash_remembered = true;
    s.convention = NameConvention{U'-', {SegmentRole::Project, SegmentRole::Date, SegmentRole::Camera}};
    // "B" has no labels on purpose: it must come back as a key with an empty map, not vanish.
    s.audio_labels = {{"A", {{"A01", "Boom"}, {"A02", "Lav"}}}, {"B", {}}};
    s.audio_camera_keys = {{"A001", "A"}, {"B007", "B"}};
    s.use_audio_labels = true;
    return s;
}

// An unknown name is a successful read that holds nothing; the helper would report an error as a
// failure.
TEST_F(ProjectOperations, GetOfUnknownProjectIsNothing) {
    EXPECT_EQ(get("Never saved"), std::nullopt);
}

// Both rounds save under the same name, so the second must overwrite what the first left,
// including the convention, which goes from absent to present.
TEST_F(ProjectOperations, SaveThenGetReturnsExactlyTheSettings) {
    const ProjectSettings cases[] = {ProjectSettings::defaults(), learned_settings()};
    for (const auto& settings : cases) {
        save("Show", settings);
        EXPECT_EQ(get("Show"), settings);
    }
    // The second save replaced the row instead of adding one.
    EXPECT_EQ(projects(), std::vector<std::string>{"Show"});
}

// The values are spelled out because other tests compare against ProjectSettings::defaults()
// itself and would not notice if one of them changed.
TEST_F(ProjectOperations, DefaultsAreTheDocumentedValues) {
    const ProjectSettings d = ProjectSettings::defaults();
    EXPECT_EQ(d.mode, NamingMode::PackageName);
    EXPECT_EQ(d.pattern, "{prefix}_{date}_{camera}_{resolution}_{track}");
    EXPECT_EQ(d.prefix, "");
    EXPECT_TRUE(d.res_marker);
    EXPECT_TRUE(d.in_place);
    EXPECT_EQ(d.operation, Operation::Copy);
    EXPECT_EQ(d.slash_mode, SlashMode::Combine);
    EXPECT_EQ(d.slash_separator, " - ");
    EXPECT_FALSE(d.slash_remembered);
    EXPECT_EQ(d.convention, std::nullopt);
    EXPECT_TRUE(d.audio_labels.empty());
    EXPECT_TRUE(d.audio_camera_keys.empty());
    EXPECT_FALSE(d.use_audio_labels);
}

// The expected rows follow ORDER BY project, so "Plain" comes before "Show" although it was saved
// later. An absent convention is stored as NULL, while empty maps are stored as the JSON text {}.
TEST_F(ProjectOperations, ColumnsHoldCompactJsonAndIntegerFlags) {
    save("Show", learned_settings());
    save("Plain", ProjectSettings::defaults());
    RawDb raw(path());
    EXPECT_EQ(raw.rows("SELECT res_marker, in_place, slash_remembered, use_audio_labels, convention, "
                       "audio_labels, audio_camera_keys FROM projects ORDER BY project"),
              (std::vector<std::string>{
                  "1|1|0|0|NULL|{}|{}",
                  "0|0|1|1|{\"delimiter\":\"-\",\"segments\":[\"Project\",\"Date\",\"Camera\"]}|"
                  "{\"A\":{\"A01\":\"Boom\",\"A02\":\"Lav\"},\"B\":{}}|{\"A001\":\"A\",\"B007\":\"B\"}",
              }));
}

// These words are the stored form of the enums. Changing one would make rows already written with
// the old word fall back to the default, as the next test shows.
TEST_F(ProjectOperations, ModesAreStoredAsTheirTexts) {
    save("Show", learned_settings());
    save("Plain", ProjectSettings::defaults());
    RawDb raw(path());
    EXPECT_EQ(raw.rows("SELECT mode, operation, slash_mode FROM projects ORDER BY project"),
              (std::vector<std::string>{"package_name|copy|combine", "variables|move|right"}));
}

// 'Variables' differs from the stored 'variables' only in its capital letter, so matching is
// case-sensitive. A text that isn't recognised gives that field its default and does not fail the
// read.
TEST_F(ProjectOperations, ModeTextsNoVersionWroteReadAsTheDefaults) {
    save("Show", learned_settings());
    {
        // The inner block closes the raw connection before the store reads the row again.
        RawDb raw(path());
        raw.exec("UPDATE projects SET mode = 'Variables', operation = 'rename', slash_mode = ''");
    }
    auto settings = get("Show");
    ASSERT_TRUE(settings);
    EXPECT_EQ(settings->mode, NamingMode::PackageName);
    EXPECT_EQ(settings->operation, Operation::Copy);
    EXPECT_EQ(settings->slash_mode, SlashMode::Combine);
    EXPECT_EQ(settings->pattern, "{camera}_{track}");  // the rest of the row still reads
}

TEST_F(ProjectOperations, DamagedColumnsReadAsAbsentOrEmpty) {
    save("Show", learned_settings());
    struct Case {
        const char* assignment;  // fixed SQL written by this test
    };
    // The rows go from text that does not parse (a cut-off object), through valid JSON of the
    // wrong shape (a number as a label, null as a key, a two-character delimiter), to NULL, and
    // last to an object with trailing text and one without members. Each row must assign all three
    // columns, because the loop does not save again in between and would otherwise still see the
    // previous row's damage.
    const Case cases[] = {
        {"audio_labels = '{', audio_camera_keys = '[1]', convention = 'not json'"},
        {"audio_labels = '{\"A\":{\"A01\":7}}', audio_camera_keys = '{\"A001\":null}', "
         "convention = '{\"delimiter\":\"--\",\"segments\":[]}'"},
        {"audio_labels = NULL, audio_camera_keys = NULL, convention = NULL"},
        {"audio_labels = '\"text\"', audio_camera_keys = '{} trailing', convention = '{}'"},
    };
    for (const auto& c : cases) {
        {
            RawDb raw(path());
            raw.exec(std::string("UPDATE projects SET ") + c.assignment);
        }
        auto settings = get("Show");
        // Damage must neither fail the read nor make the project look unknown; only the affected
        // columns lose their content.
        ASSERT_TRUE(settings) << c.assignment;
        EXPECT_EQ(settings->convention, std::nullopt) << c.assignment;
        EXPECT_TRUE(settings->audio_labels.empty()) << c.assignment;
        EXPECT_TRUE(settings->audio_camera_keys.empty()) << c.assignment;
        EXPECT_EQ(settings->pattern, "{camera}_{track}");  // the rest of the row still reads
    }
    save("Show", learned_settings());  // the next save repairs the row
    EXPECT_EQ(get("Show"), learned_settings());
}

// The test starts from the defaults, where res_marker is set and the last two flags are clear, so
// those three must change to pass. in_place was already set and shows that 7 is not taken for
// clear, as a comparison with 1 would do.
TEST_F(ProjectOperations, AnyNonZeroFlagReadsAsSet) {
    save("Show", ProjectSettings::defaults());
    {
        RawDb raw(path());
        raw.exec("UPDATE projects SET res_marker = 0, in_place = 7, slash_remembered = -1, use_audio_labels = 2");
    }
    auto settings = get("Show");
    ASSERT_TRUE(settings);
    EXPECT_FALSE(settings->res_marker);
    EXPECT_TRUE(settings->in_place);
    EXPECT_TRUE(settings->slash_remembered);
    EXPECT_TRUE(settings->use_audio_labels);
}

TEST_F(ProjectOperations, TextWithoutJsonFormFailsTheSaveAndWritesNothing) {
    ProjectSettings settings = learned_settings();
    // The bytes FF and FE never occur in UTF-8, so this label cannot become a JSON string.
    settings.audio_labels = {{"A", {{"A01", "\xFF\xFE"}}}};
    // Calls the store directly, since the save() helper would count the expected error as a
    // failure.
    auto saved = store().save("Show", settings);
    ASSERT_FALSE(saved);
    EXPECT_EQ(saved.error().kind(), ErrorKind::Json);
    EXPECT_EQ(get("Show"), std::nullopt);
}

// Resetting an unknown name returns false and must not create a row for it. For a known project
// only the settings go back to the defaults: its folders, its place as last project and its media
// signature stay.
TEST_F(ProjectOperations, ResetRestoresDefaultsOnlyForKnownProjects) {
    EXPECT_EQ(store().reset("Unknown").value(), false);
    EXPECT_EQ(get("Unknown"), std::nullopt);

    save("Show", learned_settings());
    ASSERT_TRUE(store().record_folder("Show", "/media/card1"));
    ASSERT_TRUE(store().set_last_project("Show"));
    ASSERT_TRUE(store().set_media_signature("Show", "A001|A"));
    EXPECT_EQ(store().reset("Show").value(), true);
    EXPECT_EQ(get("Show"), ProjectSettings::defaults());
    EXPECT_EQ(store().list_folders("Show").value(), std::vector<fs::path>{"/media/card1"});
    EXPECT_EQ(store().last_project().value(), "Show");
    EXPECT_EQ(store().media_signature("Show").value(), "A001|A");
}

TEST_F(ProjectOperations, DeleteRemovesRowFoldersAndMatchingLastProject) {
    save("Show", learned_settings());
    save("Other", ProjectSettings::defaults());
    ASSERT_TRUE(store().record_folder("Show", "/media/card1"));
    ASSERT_TRUE(store().record_folder("Other", "/media/card2"));
    ASSERT_TRUE(store().set_media_signature("Show", "sig"));

    // The last project is "Other" while "Show" is deleted, so the key may be cleared only when it
    // names the deleted project. Deleting "Other" afterwards covers the matching case.
    ASSERT_TRUE(store().set_last_project("Other"));
    EXPECT_EQ(store().delete_project("Show").value(), true);
    EXPECT_EQ(get("Show"), std::nullopt);
    EXPECT_TRUE(store().list_folders("Show").value().empty());
    EXPECT_EQ(store().list_folders("Other").value(), std::vector<fs::path>{"/media/card2"});
    EXPECT_EQ(store().last_project().value(), "Other");      // another project's key stays
    EXPECT_EQ(store().media_signature("Show").value(), "sig");  // the signature is kept

    EXPECT_EQ(store().delete_project("Other").value(), true);
    EXPECT_EQ(store().last_project().value(), std::nullopt);  // the last project's key goes
    EXPECT_EQ(store().delete_project("Other").value(), false);
}

// The returned flag tells whether a row in projects was removed, not whether anything changed:
// here the folders are cleared and the answer is still false.
TEST_F(ProjectOperations, DeleteOfProjectWithOnlyFoldersClearsThemButReportsNoRow) {
    ASSERT_TRUE(store().record_folder("_default", "/media/card1"));
    EXPECT_EQ(store().delete_project("_default").value(), false);
    EXPECT_TRUE(store().list_folders("_default").value().empty());
}

// Before the rename "Old" has card1 and card2 and "New" has card2. Afterwards "New" has both, and
// only card2, which "New" already had, is left under "Old". The media signature does not follow
// the rename.
TEST_F(ProjectOperations, RenameMovesRowFoldersAndLastProject) {
    save("Old", learned_settings());
    ASSERT_TRUE(store().record_folder("Old", "/media/card1"));
    ASSERT_TRUE(store().record_folder("Old", "/media/card2"));
    ASSERT_TRUE(store().record_folder("New", "/media/card2"));  // already under the new name
    ASSERT_TRUE(store().set_last_project("Old"));
    ASSERT_TRUE(store().set_media_signature("Old", "sig"));

    EXPECT_EQ(store().rename("Old", "New").value(), true);
    EXPECT_EQ(get("Old"), std::nullopt);
    EXPECT_EQ(get("New"), learned_settings());
    auto new_folders = store().list_folders("New").value();
    // Sorted because the order in which folders are listed is not what this test checks.
    std::sort(new_folders.begin(), new_folders.end());
    EXPECT_EQ(new_folders, (std::vector<fs::path>{"/media/card1", "/media/card2"}));
    // The duplicate could not move and stays recorded under the old name too.
    EXPECT_EQ(store().list_folders("Old").value(), std::vector<fs::path>{"/media/card2"});
    EXPECT_EQ(store().last_project().value(), "New");
    EXPECT_EQ(store().media_signature("Old").value(), "sig");
    EXPECT_EQ(store().media_signature("New").value(), std::nullopt);
}

// The last project is rewritten only if it equals the old name.
TEST_F(ProjectOperations, RenameKeepsAnotherLastProject) {
    save("Old", ProjectSettings::defaults());
    ASSERT_TRUE(store().set_last_project("Elsewhere"));
    EXPECT_EQ(store().rename("Old", "New").value(), true);
    EXPECT_EQ(store().last_project().value(), "Elsewhere");
}

TEST_F(ProjectOperations, RenameThatCannotHappenChangesNothing) {
    save("Old", learned_settings());
    save("Taken", ProjectSettings::defaults());
    ASSERT_TRUE(store().record_folder("Old", "/media/card1"));
    ASSERT_TRUE(store().set_last_project("Old"));
    struct Case {
        const char* from;
        const char* to;
        bool expected;
    };
    // Equal names succeed before it matters whether the project exists, which is why "Missing" to
    // "Missing" is true but "Missing" to "New" is false.
    const Case cases[] = {
        {"Old", "Old", true},      // equal names: nothing to do
        {"Old", "Taken", false},   // the new name is taken
        {"Missing", "New", false}, // nothing to rename
        {"Missing", "Missing", true},
    };
    // No case may change anything, so the same expected state holds after each one and the cases
    // can share one database.
    for (const auto& c : cases) {
        EXPECT_EQ(store().rename(c.from, c.to).value(), c.expected) << c.from << " -> " << c.to;
        EXPECT_EQ(projects(), (std::vector<std::string>{"Old", "Taken"}));
        EXPECT_EQ(get("Old"), learned_settings());
        EXPECT_EQ(get("Taken"), ProjectSettings::defaults());
        EXPECT_EQ(store().list_folders("Old").value(), std::vector<fs::path>{"/media/card1"});
        EXPECT_EQ(store().last_project().value(), "Old");
    }
    // No transaction was left open: an ordinary write still commits and is seen elsewhere.
    save("After", ProjectSettings::defaults());
    // A second store has its own connection and sees only committed rows, so "After" would be
    // missing here if a rename had left its transaction open.
    EXPECT_EQ(MemoryStore::open_at(path())->list_projects().value(),
              (std::vector<std::string>{"After", "Old", "Taken"}));
}

// A failure half-way through (here the last statement) undoes the statements before it.
TEST_F(ProjectOperations, RenameIsAllOrNothing) {
    save("Old", ProjectSettings::defaults());
    ASSERT_TRUE(store().record_folder("Old", "/media/card1"));
    ASSERT_TRUE(store().set_last_project("Old"));
    {
        RawDb raw(path());
        // The trigger must come after set_last_project, which writes to app_state as well. It
        // fires only when a row is updated, so the last project has to be "Old" for the rename to
        // reach it. RAISE(ABORT) undoes just the failing statement and leaves the transaction
        // open; the earlier statements are undone only if rename rolls back.
        raw.exec("CREATE TRIGGER refuse BEFORE UPDATE ON app_state BEGIN SELECT RAISE(ABORT, 'refused'); END");
    }
    auto renamed = store().rename("Old", "New");
    ASSERT_FALSE(renamed);
    EXPECT_EQ(renamed.error().display(), "Project memory database error: refused");
    EXPECT_EQ(projects(), std::vector<std::string>{"Old"});
    EXPECT_EQ(store().list_folders("Old").value(), std::vector<fs::path>{"/media/card1"});
    EXPECT_TRUE(store().list_folders("New").value().empty());
    EXPECT_EQ(store().last_project().value(), "Old");
}

TEST_F(ProjectOperations, ListPutsDefaultFirstThenByteOrder) {
    EXPECT_TRUE(projects().empty());
    // Saved in an order that differs from the expected one, so a list in insertion order would
    // fail.
    for (const char* name : {"beta", "Beta", "Alpha", "Zeta", "_a"}) save(name, ProjectSettings::defaults());
    // A project that has folders but no saved settings is not listed.
    ASSERT_TRUE(store().record_folder("Folders only", "/media/x"));
    // Byte order: upper case before '_' before lower case.
    EXPECT_EQ(projects(), (std::vector<std::string>{"Alpha", "Beta", "Zeta", "_a", "beta"}));
    // By bytes "_default" would stand between "_a" and "beta"; it is moved to the front as a
    // special case.
    save("_default", ProjectSettings::defaults());
    EXPECT_EQ(projects(), (std::vector<std::string>{"_default", "Alpha", "Beta", "Zeta", "_a", "beta"}));
}

}  // namespace
}  // namespace vesk
