#pragma once
// The window's database steps in a test: run the steps the state asks for and apply their
// answers, as the event loop does, until nothing more is asked. The database worker is not
// started in tests, so each step runs on this thread; a test that starts it waits for the
// answers with answers_until.
#include <chrono>
#include <functional>
#include <thread>
#include <utility>
#include <vector>

#include "gui/app/event_channel.h"
#include "gui/app/reducer.h"
#include "gui/app/project_database_worker.h"
#include "gui/app/state_cell.h"

namespace vesk::test {

inline void settle(AppState& state) {
    EventReceiver answers([] {});
    for (;;) {
        std::vector<DatabaseStep> steps = std::exchange(state.database_steps, {});
        for (DatabaseStep& step : steps) project_database().post([&] { step.run(answers.sender()); });
        auto events = answers.take_all();
        if (steps.empty() && events.empty()) return;
        for (AppEvent& event : events) apply_event(state, std::move(event));
    }
}

inline void settle(StateCell& cell) {
    cell.write([](AppState& s) { settle(s); });
}

// Applies the answers that arrive on receiver until done holds (or a minute has passed: false).
inline bool answers_until(StateCell& cell, EventReceiver& receiver, const std::function<bool()>& done) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        auto events = receiver.take_all();
        if (events.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        for (AppEvent& event : events) cell.write([&](AppState& s) { apply_event(s, std::move(event)); });
    }
    return true;
}

}  // namespace vesk::test
