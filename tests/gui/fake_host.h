#pragma once
// A host without a window: a main loop of its own (posted work first, idle work when nothing is
// posted, like GLib's priorities), the page's messages kept as sent, and a folder chooser that
// answers with whatever the test says.
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "gui/page/app_page.h"
#include "gui/ui/host.h"

namespace vesk::test {

// Page options for deterministic tests: background runs never start, renders are paced only by
// idle turns.
inline page::PageOptions quiet_page() {
    return {.start_thread = [](std::function<void()>) {}, .frame_interval = std::chrono::microseconds(0)};
}

class FakeHost : public ui::Host {
public:
    void post(std::function<void()> fn) override {
        std::lock_guard lock(mutex_);
        posted_.push_back(std::move(fn));
        wake_.notify_all();
    }
    void when_idle(std::function<void()> fn) override { idle_.push_back(std::move(fn)); }
    void send_to_page(std::string message) override {
        sent.push_back(std::move(message));
        sent_at.push_back(std::chrono::steady_clock::now());
    }
    void choose_folders(bool multiple, std::function<void(std::vector<std::filesystem::path>)> done) override {
        chooser_multiple = multiple;
        chooser_done = std::move(done);
    }

    // One turn: every posted function, else one idle function. False when there was nothing.
    bool run_once() {
        std::deque<std::function<void()>> batch;
        {
            std::lock_guard lock(mutex_);
            batch.swap(posted_);
        }
        if (!batch.empty()) {
            for (auto& fn : batch) fn();
            return true;
        }
        if (idle_.empty()) return false;
        auto fn = std::move(idle_.front());
        idle_.pop_front();
        idle_started_at.push_back(std::chrono::steady_clock::now());
        fn();
        return true;
    }

    void run_until_quiet() {
        while (run_once()) {
        }
    }

    // Runs the loop until pred holds, waiting for background threads; false on timeout.
    bool run_until(const std::function<bool()>& pred, std::chrono::milliseconds timeout = std::chrono::seconds(20)) {
        auto deadline = std::chrono::steady_clock::now() + timeout;
        while (true) {
            run_until_quiet();
            if (pred()) return true;
            std::unique_lock lock(mutex_);
            if (!wake_.wait_until(lock, deadline, [&] { return !posted_.empty(); })) return pred();
        }
    }

    std::size_t pending_idle() const { return idle_.size(); }

    // The regions of every patch sent so far, in order: (id, html).
    std::vector<std::pair<std::string, std::string>> patched_regions() const {
        std::vector<std::pair<std::string, std::string>> out;
        for (const std::string& text : sent) {
            auto j = nlohmann::json::parse(text);
            for (const auto& r : j.at("regions")) out.emplace_back(r.at("id"), r.at("html"));
        }
        return out;
    }

    std::vector<std::string> sent;
    std::vector<std::chrono::steady_clock::time_point> sent_at;
    std::vector<std::chrono::steady_clock::time_point> idle_started_at;  // the page's renders
    std::optional<bool> chooser_multiple;
    std::function<void(std::vector<std::filesystem::path>)> chooser_done;

private:
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> posted_;
    std::deque<std::function<void()>> idle_;
};

}  // namespace vesk::test
