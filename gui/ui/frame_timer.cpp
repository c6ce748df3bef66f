#include "gui/ui/frame_timer.h"

#include <system_error>

namespace vesk::ui {

FrameTimer::~FrameTimer() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    if (thread_.joinable()) thread_.join();
}

bool FrameTimer::schedule(Clock::time_point when) {
    std::lock_guard lock(mutex_);
    if (!thread_.joinable()) {
        try {
            thread_ = std::thread([this] { run(); });
        } catch (const std::system_error&) {
            return false;
        }
    }
    if (!next_ || when < *next_) next_ = when;
    changed_.notify_all();
    return true;
}

void FrameTimer::run() {
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        if (!next_) {
            changed_.wait(lock);
            continue;
        }
        Clock::time_point when = *next_;
        if (changed_.wait_until(lock, when, [&] { return stopping_ || next_ != when; })) continue;
        next_.reset();
        // Called with the lock held so the destructor cannot finish (and the page's host
        // cannot go away) while the work is being handed over.
        due_();
    }
}

}  // namespace vesk::ui
