#pragma once
// The page's messages sent through the application's action table to the operations of one
// state cell, as the page sends them: what the tests of each screen's controls share.
//
//   test::ActionDispatch actions(std::move(state));
//   actions.send(R"({"event":"click","action":"open_learn","args":[]})");
//   EXPECT_TRUE(actions.cell.read().learn_dialog);
#include <string_view>

#include <gtest/gtest.h>

#include "gui/app/actions.h"
#include "gui/app/event_channel.h"
#include "gui/app/state_cell.h"
#include "gui/ui/message.h"

namespace vesk::test {

class ActionDispatch {
public:
    explicit ActionDispatch(AppState state) : cell(std::move(state)) {}
    ActionDispatch(const ActionDispatch&) = delete;
    ActionDispatch& operator=(const ActionDispatch&) = delete;

    // Fails the test when the text is not a message or names no action.
    void send(std::string_view json) {
        auto message = ui::parse_message(json);
        ASSERT_TRUE(message) << json;
        EXPECT_TRUE(table.dispatch(context, *message)) << json;
    }
    bool contains(std::string_view action) const { return table.contains(action); }

    StateCell cell;
    EventReceiver receiver{[] {}};
    AppContext context{.cell = cell, .sender = receiver.sender(), .choose_folders = {}};
    AppActions table = app_actions();
};

}  // namespace vesk::test
