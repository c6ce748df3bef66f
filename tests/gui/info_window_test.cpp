// The About and the keyboard-shortcuts windows: the header's buttons open them through the action
// table, Close shuts them, and each shows what it is there to tell, as text.
#include <string>

#include <gtest/gtest.h>

#include "gui/app/info_window.h"
#include "gui/components/about_info.h"
#include "gui/components/header.h"
#include "gui/components/modal_layer.h"
#include "gui/components/shortcut_list.h"
#include "gui/ui/render.h"
#include "tests/support/action_dispatch.h"

namespace vesk {
namespace {

// Renders the header and the modal layer to HTML and looks in the text for what must be there. The
// open and close test sends JSON click events through an ActionDispatch and reads the state cell
// it exposes. The content tests set info_window on a fresh AppState instead, so they depend on the
// view alone. Expected texts come from the same component functions that supply the version,
// credits and shortcuts, so new entries are checked without touching the tests.
std::string layer_html(const AppState& state) { return ui::render_html(components::modal_layer(state)); }

TEST(InfoWindow, TheHeaderOffersBothByNameAndTheShortcutsByTheirKeys) {
    std::string header = ui::render_html(components::header_view(AppState{}));
    // The first and last strings span two attributes, so they also fix the order: aria-label has
    // to stand directly before data-on-click.
    for (const char* text : {"aria-label=\"Keyboard shortcuts\" data-on-click=\"open_shortcuts\"",
                             "data-shortcut=\"Ctrl+?\"", "aria-label=\"About Vesk\" data-on-click=\"open_about\""}) {
        EXPECT_NE(header.find(text), std::string::npos) << text << "\n" << header;
    }
}

TEST(InfoWindow, OpeningOneReplacesTheOtherAndCloseShutsIt) {
    test::ActionDispatch actions(AppState{});
    // A reference, so each read below sees the state left by the latest send.
    StateCell& cell = actions.cell;
    actions.send(R"({"event":"click","action":"open_about","args":[]})");
    EXPECT_EQ(cell.read().info_window, InfoWindow::About);
    EXPECT_NE(layer_html(cell.read()).find("About Vesk"), std::string::npos);
    actions.send(R"({"event":"click","action":"open_shortcuts","args":[]})");
    EXPECT_EQ(cell.read().info_window, InfoWindow::Shortcuts);
    std::string shortcuts = layer_html(cell.read());
    EXPECT_NE(shortcuts.find("Keyboard shortcuts"), std::string::npos);
    EXPECT_EQ(shortcuts.find("About Vesk"), std::string::npos);
    actions.send(R"({"event":"click","action":"close_info_window","args":[]})");
    EXPECT_FALSE(cell.read().info_window);
    // Compared whole: the empty layer still renders its container with the id, and nothing of the
    // window may remain inside.
    EXPECT_EQ(layer_html(cell.read()), "<div id=\"modals\" class=\"modal-layer\"></div>");
    // Closing with nothing open has to be harmless.
    actions.send(R"({"event":"click","action":"close_info_window","args":[]})");
    EXPECT_FALSE(cell.read().info_window);
}

TEST(InfoWindow, AboutShowsTheVersionTheLicenceAndEveryCredit) {
    AppState state;
    state.info_window = InfoWindow::About;
    std::string html = layer_html(state);
    // With an empty version the next search would be satisfied by the bare word "Version ".
    EXPECT_FALSE(components::program_version().empty());
    EXPECT_NE(html.find("Version " + std::string(components::program_version())), std::string::npos) << html;
    // Escaped like the rendered page, otherwise a text holding & or < would not be found.
    EXPECT_NE(html.find(ui::escape_html(components::licence_text())), std::string::npos) << html;
    for (const components::Credit& credit : components::credits()) {
        EXPECT_NE(html.find("<strong>" + ui::escape_html(credit.name) + "</strong>"), std::string::npos) << credit.name;
        EXPECT_NE(html.find(ui::escape_html(credit.licence)), std::string::npos) << credit.licence;
    }
}

TEST(InfoWindow, TheShortcutsWindowListsEveryGroupAndKeyInOrder) {
    AppState state;
    state.info_window = InfoWindow::Shortcuts;
    std::string html = layer_html(state);
    // Carried from one search to the next, so each heading or row must stand no earlier than the
    // one before it. The asserts stop at the first miss, because npos as a starting point would
    // make the later searches fail too.
    std::size_t at = 0;
    for (const components::ShortcutGroup& group : components::shortcut_groups()) {
        std::string heading = "<h4>" + ui::escape_html(group.title) + "</h4>";
        at = html.find(heading, at);
        ASSERT_NE(at, std::string::npos) << heading << "\n" << html;
        for (const components::Shortcut& shortcut : group.shortcuts) {
            std::string row = "<dt><kbd>" + ui::escape_html(shortcut.keys) + "</kbd></dt><dd class=\"learn-hint\">" +
                              ui::escape_html(shortcut.what) + "</dd>";
            at = html.find(row, at);
            ASSERT_NE(at, std::string::npos) << row << "\n" << html;
        }
    }
}

}  // namespace
}  // namespace vesk
