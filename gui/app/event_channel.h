#pragma once
// One unbounded multi-producer, single-consumer queue of AppEvents between the background
// threads and the user-interface thread.
//
//   EventReceiver receiver([&] { host.post(drain); });   // the UI thread owns the receiver
//   std::thread([tx = receiver.sender()] { tx.send(...); }).detach();
//
// Sending never blocks and never fails visibly: once the receiver is gone every send is
// dropped. The receiver's wake-up runs on the sending thread when the queue goes from empty to
// holding something, so a burst of events costs one wake-up per drain, not one per event.
#include <deque>
#include <functional>
#include <memory>

#include "gui/app/app_event.h"

namespace vesk {

namespace detail {
struct EventQueue;
}

class EventSender {
public:
    EventSender() = default;  // sends nowhere
    void send(AppEvent event) const;

private:
    friend class EventReceiver;
    explicit EventSender(std::shared_ptr<detail::EventQueue> queue) : queue_(std::move(queue)) {}
    std::shared_ptr<detail::EventQueue> queue_;
};

class EventReceiver {
public:
    // wake runs on whichever thread sent; it must only hand work to the UI thread.
    explicit EventReceiver(std::function<void()> wake);
    ~EventReceiver();
    EventReceiver(const EventReceiver&) = delete;
    EventReceiver& operator=(const EventReceiver&) = delete;

    EventSender sender() const;

    // Everything sent so far, in arrival order; the next send wakes the receiver again.
    std::deque<AppEvent> take_all();

private:
    std::shared_ptr<detail::EventQueue> queue_;
};

}  // namespace vesk
