/*
 * Exercises saving, loading, sizing and moving of the window state, using files under the system
 * temp folder and plain rectangles, with no window opened. The first test saves a state, reads it
 * back, then overwrites the same file with contents that must load as nothing. The second feeds
 * the minimum computed for a monitor area into the opening size, so its table checks the two calls
 * chained. The last moves a state file between folders. The process id in the folder names keeps
 * parallel runs from sharing files.
 */
#include "gui/host/gtk/window_state.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

namespace fs = std::filesystem;
using vesk::gtk::WindowSize;
using vesk::gtk::WindowState;

TEST(WindowState, SavedStateReadsBackAndBadFilesReadAsNone) {
    fs::path dir = fs::temp_directory_path() / ("vesk-window-" + std::to_string(::getpid()));
    // Neither folder exists yet, so the save succeeds only if it creates the missing parents.
    fs::path file = dir / "nested" / "window-state.ini";
    ASSERT_TRUE(vesk::gtk::save_window_state(file, {1280, 760, true}));
    std::optional<WindowState> read = vesk::gtk::load_window_state(file);
    // An assertion that stops the test, because the lines below dereference the optional.
    ASSERT_TRUE(read);
    EXPECT_EQ(read->width, 1280);
    EXPECT_EQ(read->height, 760);
    EXPECT_TRUE(read->maximized);

    EXPECT_FALSE(vesk::gtk::load_window_state(dir / "missing.ini"));
    for (const char* text : {"not a key file", "[window]\nwidth=abc\nheight=700\nmaximized=false\n",
                             "[window]\nwidth=0\nheight=700\nmaximized=false\n", "[window]\nwidth=900\n"}) {
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // the load.
        std::ofstream(file) << text;
        EXPECT_FALSE(vesk::gtk::load_window_state(file)) << text;
    }
    fs::remove_all(dir);
}

TEST(WindowState, MinimumAndOpeningSizeStayWithinTheWorkArea) {
    const WindowSize designed_minimum{1100, 700};
    const WindowSize designed{1440, 900};
    struct Case {
        GdkRectangle area;
        std::optional<WindowState> remembered;
        WindowSize minimum;
        WindowSize opening;
    };
    const std::vector<Case> cases = {
        {{0, 0, 1920, 1050}, std::nullopt, {1100, 700}, {1440, 900}},
        {{0, 0, 1920, 1050}, WindowState{1250, 760, false}, {1100, 700}, {1250, 760}},
        // A small laptop panel (work area below the top bar): everything fits on it.
        {{0, 27, 1024, 573}, WindowState{1600, 1000, false}, {1024, 573}, {1024, 573}},
        // A remembered size below the minimum (from an older version) is raised to it.
        {{0, 0, 1920, 1050}, WindowState{800, 500, false}, {1100, 700}, {1100, 700}},
        // No monitor known: the designed sizes.
        {{0, 0, 0, 0}, std::nullopt, {1100, 700}, {1440, 900}},
    };
    for (const Case& c : cases) {
        // The reduced minimum goes into the next call: on the 1024x573 area, 1100x700 becomes
        // 1024x573, and the remembered 1600x1000 must come down to that too.
        WindowSize minimum = vesk::gtk::minimum_size_within(designed_minimum, c.area);
        WindowSize opening = vesk::gtk::opening_size(c.remembered, designed, minimum, c.area);
        EXPECT_EQ(minimum.width, c.minimum.width);
        EXPECT_EQ(minimum.height, c.minimum.height);
        EXPECT_EQ(opening.width, c.opening.width);
        EXPECT_EQ(opening.height, c.opening.height);
    }
}

}  // namespace

TEST(WindowState, AStateFileLeftInTheConfigFolderMovesToTheStateFolderOnce) {
    fs::path dir = fs::temp_directory_path() / ("vesk-window-move-" + std::to_string(::getpid()));
    const fs::path old_file = dir / "config" / "window-state.ini", file = dir / "state" / "Vesk" / "window-state.ini";
    ASSERT_TRUE(vesk::gtk::save_window_state(old_file, {1280, 760, false}));
    vesk::gtk::move_window_state(old_file, file);
    EXPECT_FALSE(fs::exists(old_file));
    ASSERT_TRUE(vesk::gtk::load_window_state(file));
    EXPECT_EQ(vesk::gtk::load_window_state(file)->width, 1280);

    // A newer state already in place wins; the stale one is not read over it.
    ASSERT_TRUE(vesk::gtk::save_window_state(old_file, {1600, 1000, true}));
    vesk::gtk::move_window_state(old_file, file);
    // Still 1280, not 1600, and the old file stays where it was.
    EXPECT_EQ(vesk::gtk::load_window_state(file)->width, 1280);
    EXPECT_TRUE(fs::exists(old_file));

    // Nothing to move: nothing made.
    vesk::gtk::move_window_state(dir / "none.ini", dir / "elsewhere" / "window-state.ini");
    EXPECT_FALSE(fs::exists(dir / "elsewhere"));
    fs::remove_all(dir);
}
