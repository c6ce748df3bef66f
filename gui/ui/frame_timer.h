#pragma once
// Wakes the page once at a given time, from a thread of its own: renders are paced to at most
// one per display frame even when events keep arriving faster than that. The host has no timer
// in its contract, so the timer thread hands the due work to the host's post.
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

namespace vesk::ui {

class FrameTimer {
public:
    using Clock = std::chrono::steady_clock;

    // due runs on the timer thread once per schedule() whose time has come.
    explicit FrameTimer(std::function<void()> due) : due_(std::move(due)) {}
    ~FrameTimer();
    FrameTimer(const FrameTimer&) = delete;
    FrameTimer& operator=(const FrameTimer&) = delete;

    // Arranges one call of due at `when` (an earlier pending time wins). False when no timer
    // thread could be started; the caller then does the work without waiting.
    bool schedule(Clock::time_point when);

private:
    void run();

    std::function<void()> due_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::optional<Clock::time_point> next_;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace vesk::ui
