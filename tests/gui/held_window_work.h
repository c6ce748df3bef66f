#pragma once
// The window's background threads held in a queue: a test lets each one run when it chooses (as
// a read from a stalled network volume would be), and applies what it sent as the window's event
// handler does.
#include <filesystem>
#include <functional>
#include <vector>

#include <gtest/gtest.h>

#include "gui/app/jobs.h"
#include "gui/app/reducer.h"

namespace vesk::test {

struct HeldWindowWork {
    StateCell cell{initial_state()};
    EventReceiver rx{[] {}};
    std::vector<std::function<void()>> queued;
    ThreadStarter queue_work = [this](std::function<void()> w) { queued.push_back(std::move(w)); };

    // A job added as the window adds it: the thread that reads its rollback files (queued last)
    // runs at once, and its answer is applied.
    void add(const std::filesystem::path& folder) {
        add_job(cell, rx.sender(), {folder}, queue_work);
        ASSERT_FALSE(queued.empty());
        auto read = std::move(queued.back());
        queued.pop_back();
        read();
        apply_events();
    }

    // Applies every event sent so far, then queues the runs the answers asked for.
    void apply_events() {
        for (AppEvent& e : rx.take_all()) cell.write([&](AppState& s) { apply_event(s, std::move(e)); });
        start_job_runs(cell, rx.sender(), queue_work);
    }

    // Runs the queued background work, then applies every event it sent, until nothing is left.
    void run_work_and_apply() {
        do {
            while (!queued.empty()) {
                auto work = std::move(queued.front());
                queued.erase(queued.begin());
                work();
            }
            apply_events();
        } while (!queued.empty());
    }

    const Job& job(JobId id) const { return *cell.read().find_job(id); }
};

}  // namespace vesk::test
