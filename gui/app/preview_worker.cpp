/*
 * Computes previews one at a time and sends each answer through the sender that came with its
 * request. Requests wait in a queue for the worker thread, or are computed on the caller's thread
 * when none is running. One mutex guards the queue and the stop flag, another the computation and
 * its memo, so asking does not wait for a running computation.
 */
#include "gui/app/preview_worker.h"

#include <exception>
#include <utility>

#include "gui/app/app_event.h"
#include "gui/app/plan_view.h"

namespace vesk {

void PreviewWorker::ask(PreviewRequest request, EventSender sender) {
    std::unique_lock lock(mutex_);
    Entry entry{std::move(request), std::move(sender)};
    if (!worker_.joinable()) {
        lock.unlock();
        compute(entry);
        return;
    }
    // A new column request replaces the waiting ones, while Process checks stay queued: [column,
    // process] plus a column becomes [process, column].
    if (!entry.request.for_process)
        std::erase_if(pending_, [](const Entry& waiting) { return !waiting.request.for_process; });
    pending_.push_back(std::move(entry));
    wake_.notify_one();
}

void PreviewWorker::compute(Entry& entry) {
    std::lock_guard computing(compute_mutex_);
    ++computations_;
    PreviewRequest& r = entry.request;
    AppEvent::PreviewReady ready{.job = r.job, .key = r.key, .for_process = r.for_process};
    try {
        if (!r.for_process) {
            // Copies the view, because the memo rewrites its own at the next change.
            ready.view = std::make_shared<const PlanView>(memo_.view(r.job, r.key, *r.analysis, r.grouped));
        } else {
            // What is on disk now, not what the column's last check listed.
            memo_.forget_disk();
            PlanView view = compute_plan_view(*r.analysis, *r.grouped, r.key.settings, r.key.slash_choices, true);
            // Empty groups also mean that planning failed; then no plan is attached and nothing
            // can run.
            if (!view.groups.empty() && view.conflicts.empty()) {
                auto checked = build_job_plan(r.grouped->groups, r.key.settings, r.key.slash_choices);
                if (!checked) {
                    view.conflicts.push_back(std::move(checked.error()));
                } else if (!checked->conflicts.empty()) {
                    // Something appeared between the two looks at the disk.
                    view.conflicts = std::move(checked->conflicts);
                } else if (!checked->plan.empty()) {
                    ready.plan = std::make_shared<const std::vector<PlanItem>>(std::move(checked->plan));
                }
            }
            ready.view = std::make_shared<const PlanView>(std::move(view));
        }
    } catch (const std::exception& e) {
        // Out of memory on a huge job: the column says so instead of checking for ever.
        auto view = std::make_shared<PlanView>();
        view->conflicts.push_back(e.what());
        ready.view = std::move(view);
        ready.plan.reset();
    }
    // Sent after a failure too: a Process request stays marked as asked until its answer arrives.
    entry.sender.send(std::move(ready));
}

void PreviewWorker::run() {
    std::unique_lock lock(mutex_);
    while (true) {
        wake_.wait(lock, [&] { return stopping_ || !pending_.empty(); });
        if (stopping_) return;
        Entry entry = std::move(pending_.front());
        pending_.pop_front();
        // Released while computing so that ask and stop can take the mutex.
        lock.unlock();
        compute(entry);
        lock.lock();
    }
}

void PreviewWorker::start_worker() {
    std::lock_guard lock(mutex_);
    if (worker_.joinable()) return;
    stopping_ = false;
    worker_ = std::thread([this] { run(); });
}

// Drops waiting requests unanswered, but a computation under way finishes and sends its answer
// before join returns. The lock must be released before joining, since run needs it to see the
// flag.
void PreviewWorker::stop() {
    {
        std::lock_guard lock(mutex_);
        if (!worker_.joinable()) return;
        stopping_ = true;
        pending_.clear();
    }
    wake_.notify_all();
    worker_.join();
}

PreviewWorker& plan_previews() {
    static PreviewWorker worker;
    return worker;
}

}  // namespace vesk
