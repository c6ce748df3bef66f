// The state records: chips, project labels, job titles and the remembered-settings conversion.
#include <gtest/gtest.h>

#include "gui/state/app_state.h"
#include "gui/app/reducer.h"

namespace vesk {
namespace {

// Rows pin the edges of the chip text: 0/0 is printed as it stands, and the largest unsigned
// 64-bit count must come out in full, where a signed conversion would print -1. The error text
// inside Failed stays off the chip, so both Failed rows read the same. RollbackFound shares the
// class "analyzing" with Analyzing, so the class alone does not identify the state.
TEST(JobStateChip, EveryVariantHasItsClassAndLabel) {
    struct Case {
        JobState state;
        std::string_view css_class;
        std::string label;
    };
    const Case cases[] = {
        {JobState::Analyzing{0, 0}, "analyzing", "Analyzing 0/0"},
        {JobState::Analyzing{7, 10}, "analyzing", "Analyzing 7/10"},
        {JobState::Ready{}, "ready", "Ready"},
        {JobState::Processing{3, 10}, "processing", "Processing 3/10"},
        {JobState::Processing{18446744073709551615ull, 18446744073709551615ull}, "processing",
         "Processing 18446744073709551615/18446744073709551615"},
        {JobState::Done{}, "done", "Done"},
        {JobState::RolledBack{}, "rolledback", "Rolled back"},
        {JobState::RollbackFound{}, "analyzing", "Rollback file found"},
        {JobState::Failed{"IO error: Permission denied (os error 13)"}, "failed", "Failed"},
        {JobState::Failed{""}, "failed", "Failed"},
    };
    for (const Case& c : cases) {
        Chip chip = c.state.chip();
        EXPECT_EQ(chip.css_class, c.css_class) << c.label;
        EXPECT_EQ(chip.label, c.label);
    }
}

// An absent project and the stored key "_default" both read "Default", while an empty name is
// passed through as empty instead of counting as absent. A project really named "Default" gets the
// same label, so a label cannot be turned back into a key.
TEST(ProjectLabel, DefaultProjectReadsDefault) {
    EXPECT_EQ(project_label(std::nullopt), "Default");
    EXPECT_EQ(project_label("_default"), "Default");
    EXPECT_EQ(project_label("Show A"), "Show A");
    EXPECT_EQ(project_label(""), "");
    EXPECT_EQ(project_label("Default"), "Default");
}

TEST(JobTitle, LastComponentOfTheFirstFolder) {
    struct Case {
        std::vector<std::filesystem::path> folders;
        std::string title;
    };
    // A trailing slash or "/." is skipped, so "/media/CARD_01/." still gives CARD_01. Where no
    // usable name is left (no folder, root, empty, "." or ".."), the title falls back to "Job".
    // Valid UTF-8 passes unchanged, and the lone byte 0xff becomes the replacement character.
    const Case cases[] = {
        {{"/media/CARD_01/"}, "CARD_01"},
        {{"/media/CARD_01"}, "CARD_01"},
        {{"/media/CARD_01/."}, "CARD_01"},
        {{"/media/CARD_01", "/media/CARD_02"}, "CARD_01"},
        {{"relative/B002"}, "B002"},
        {{}, "Job"},
        {{"/"}, "Job"},
        {{""}, "Job"},
        {{"."}, "Job"},
        {{"/media/.."}, "Job"},
        {{"/media/Caf\xc3\xa9"}, "Caf\xc3\xa9"},
        {{"/media/bad\xff" "name"}, "bad\xef\xbf\xbdname"},
    };
    for (const Case& c : cases) {
        Job job;
        job.folders = c.folders;
        // The row without folders has no element 0, so the failure text must test for that before
        // it indexes.
        EXPECT_EQ(job.title(), c.title) << (c.folders.empty() ? "(none)" : c.folders[0].string());
    }
}

TEST(SettingsMemory, RoundTripKeepsEveryFieldAndTheDestination) {
    Settings fresh;
    Settings back;
    back.destination = "/mnt/out";
    back.mode = NamingMode::Variables;
    back.apply_memory(fresh.to_project_settings());
    EXPECT_EQ(back.destination, std::filesystem::path("/mnt/out"));
    // The destination is not part of the remembered settings and survived apply_memory. It has to
    // be cleared before the whole records can compare equal.
    back.destination.reset();
    EXPECT_EQ(back, fresh);

    Settings learned;
    learned.mode = NamingMode::Variables;
    learned.operation = Operation::Move;
    learned.pattern = "{camera}_{track}";
    learned.prefix = "SHOW";
    learned.slash_mode = SlashMode::Left;
    learned.slash_separator = "+";
    learned.convention = NameConvention{U'-', {SegmentRole::Project, SegmentRole::Camera}};
    learned.audio_labels = {{"A", {{"A01", "Boom"}}}};
    learned.audio_camera_keys = {{"CAMA", "A"}};
    learned.res_marker = false;
    learned.in_place = false;
    learned.slash_remembered = true;
    learned.use_audio_labels = true;
    Settings restored;
    restored.apply_memory(learned.to_project_settings());
    EXPECT_EQ(restored, learned);
    // Converting a copy must give an equal record, so the result depends on the field values
    // alone.
    EXPECT_EQ(learned.to_project_settings(), [&] {
        Settings copy = learned;
        return copy.to_project_settings();
    }());
}

TEST(InitialState, EmptyWithDefaults) {
    AppState s = initial_state();
    EXPECT_FALSE(s.selected);
    EXPECT_TRUE(s.jobs.empty());
    EXPECT_EQ(s.settings, Settings{});
    EXPECT_EQ(s.settings.pattern, "{prefix}_{date}_{camera}_{resolution}_{track}");
    EXPECT_EQ(s.settings.slash_separator, " - ");
    EXPECT_FALSE(s.current_project);
    EXPECT_EQ(s.next_job_id, 0u);
}

}  // namespace
}  // namespace vesk
