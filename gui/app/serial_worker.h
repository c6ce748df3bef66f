#pragma once
// One thread that runs queued entries one after another, in the order they were queued: the
// loop, its start and its stop, shared by the window's workers (previews, the project database).
// The owner keeps its own rules: which waiting entries a new one replaces, what a stop drops,
// what it counts as each entry ends. The queue and the owner's counters share one mutex, so an
// owner can number an entry and queue it in one step.
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace vesk {

template <typename Entry>
class SerialWorker {
public:
    struct Handlers {
        // Runs one entry on the thread, without the lock; `stopping` once stop() was called.
        std::function<void(Entry&, bool stopping)> run;
        // Under the lock after each entry, and with nothing once the loop ends.
        std::function<void(const Entry*)> ran = {};
    };

    explicit SerialWorker(Handlers handlers) : handlers_(std::move(handlers)) {}
    SerialWorker(const SerialWorker&) = delete;
    SerialWorker& operator=(const SerialWorker&) = delete;
    ~SerialWorker() { stop(); }

    std::mutex& mutex() const { return mutex_; }
    // With the lock held: whether the thread runs, and which thread it is.
    bool running() const { return thread_.joinable(); }
    std::thread::id thread_id() const { return thread_.get_id(); }
    // With the lock held: the waiting entries, and a new one queued at the end.
    std::deque<Entry>& waiting() { return pending_; }
    void push(Entry entry) {
        pending_.push_back(std::move(entry));
        wake_.notify_one();
    }

    void start() {
        std::lock_guard lock(mutex_);
        if (thread_.joinable()) return;
        stopping_ = false;
        thread_ = std::thread([this] { loop(); });
    }

    // Ends the thread once the waiting entries have run (each told that it is stopping; an
    // owner that drops them clears waiting() first). Later entries run on their callers again.
    void stop() {
        {
            std::lock_guard lock(mutex_);
            if (!thread_.joinable()) return;
            stopping_ = true;
        }
        wake_.notify_all();
        thread_.join();
        std::lock_guard lock(mutex_);
        thread_ = std::thread();
        if (handlers_.ran) handlers_.ran(nullptr);
    }

private:
    void loop() {
        std::unique_lock lock(mutex_);
        for (;;) {
            wake_.wait(lock, [&] { return stopping_ || !pending_.empty(); });
            if (pending_.empty()) break;  // stopping, and nothing is left to run
            Entry entry = std::move(pending_.front());
            pending_.pop_front();
            bool stopping = stopping_;
            lock.unlock();
            handlers_.run(entry, stopping);
            lock.lock();
            if (handlers_.ran) handlers_.ran(&entry);
        }
        if (handlers_.ran) handlers_.ran(nullptr);
    }

    Handlers handlers_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Entry> pending_;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace vesk
