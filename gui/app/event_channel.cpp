#include "gui/app/event_channel.h"

#include <mutex>

namespace vesk::detail {

struct EventQueue {
    std::mutex mutex;
    std::deque<AppEvent> events;
    bool closed = false;
    bool wake_pending = false;

    // Held while the wake-up runs, so that once the receiver's destructor has cleared it no
    // sender is still inside it (its captures may die with the receiver). Separate from
    // `mutex`, and recursive, so that a wake-up that drains synchronously (and whose reducer
    // sends again, say for a run that could not start) cannot deadlock.
    std::recursive_mutex wake_mutex;
    std::function<void()> wake;
};

}  // namespace vesk::detail

namespace vesk {

void EventSender::send(AppEvent event) const {
    if (!queue_) return;
    bool need_wake = false;
    {
        std::lock_guard lock(queue_->mutex);
        if (queue_->closed) return;
        queue_->events.push_back(std::move(event));
        if (!queue_->wake_pending) {
            queue_->wake_pending = true;
            need_wake = true;
        }
    }
    if (need_wake) {
        std::lock_guard lock(queue_->wake_mutex);
        if (queue_->wake) queue_->wake();
    }
}

EventReceiver::EventReceiver(std::function<void()> wake) : queue_(std::make_shared<detail::EventQueue>()) {
    queue_->wake = std::move(wake);
}

EventReceiver::~EventReceiver() {
    {
        std::lock_guard lock(queue_->wake_mutex);
        queue_->wake = nullptr;
    }
    std::deque<AppEvent> dropped;
    {
        std::lock_guard lock(queue_->mutex);
        queue_->closed = true;
        dropped.swap(queue_->events);
    }
}

EventSender EventReceiver::sender() const { return EventSender(queue_); }

std::deque<AppEvent> EventReceiver::take_all() {
    std::deque<AppEvent> out;
    std::lock_guard lock(queue_->mutex);
    out.swap(queue_->events);
    queue_->wake_pending = false;
    return out;
}

}  // namespace vesk
