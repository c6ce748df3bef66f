/*
 * Turns a rollback's progress reports into RollbackProgress events for one job, thinning out those
 * that come too fast. Each report is converted to a view, Throttle::pass decides on it, and what
 * passes goes to the sender. The throttle remembers the last view sent and its time, so its
 * answers depend on the order of the reports.
 */
#include "gui/app/undo_progress_relay.h"

#include <chrono>
#include <memory>

#include "gui/app/app_event.h"

namespace vesk {

namespace {

constexpr std::chrono::milliseconds kChunkInterval{100};

UndoProgressView view_of(const rollback::UndoProgress& p) {
    return {.done = p.done,
            .total = p.total,
            .comparing = p.comparing,
            .bytes_compared = p.bytes_compared,
            .bytes_total = p.bytes_total};
}

// Whether this report is one the window must see: anything but a compare's chunk in the middle,
// unless the last one sent is old enough.
class Throttle {
public:
    bool pass(const UndoProgressView& next) {
        const auto now = std::chrono::steady_clock::now();
        const bool mid_compare = next.comparing && last_ && last_->comparing && next.done == last_->done &&
                                 next.bytes_compared < next.bytes_total;
        // Chunks of one compare at 0, 40, 90 and 100 ms: the first and the last are sent, the two
        // between are dropped.
        if (mid_compare && now - sent_at_ < kChunkInterval) return false;
        last_ = next;
        sent_at_ = now;
        return true;
    }

private:
    std::optional<UndoProgressView> last_;
    std::chrono::steady_clock::time_point sent_at_{};
};

}  // namespace

rollback::UndoEvents undo_progress_events(const EventSender& sender, JobId job) {
    // Held by shared_ptr so that copies of the callback keep one common memory of what was sent.
    auto throttle = std::make_shared<Throttle>();
    rollback::UndoEvents events;
    events.progress = [sender, job, throttle](const rollback::UndoProgress& progress) {
        UndoProgressView view = view_of(progress);
        if (throttle->pass(view)) sender.send(AppEvent::RollbackProgress{job, view});
    };
    return events;
}

}  // namespace vesk
