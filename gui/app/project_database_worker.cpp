#include "gui/app/project_database_worker.h"

#include <exception>
#include <utility>

namespace vesk {

namespace {

// The error text of a save that could not be written; nothing when it was.
std::optional<std::string> write(const std::string& project, const ProjectSettings& settings) {
    auto store = MemoryStore::open();
    if (!store) return store.error().display();
    if (auto saved = store->save(project, settings); !saved) return saved.error().display();
    return std::nullopt;
}

}  // namespace

void ProjectDatabaseWorker::save(const std::string& project, const ProjectSettings& settings) {
    enqueue(Entry{.project = project, .settings = settings});
}

void ProjectDatabaseWorker::post(std::function<void()> step, Step kind) {
    enqueue(Entry{.step = std::move(step), .only_reads = kind == Step::OnlyReads});
}

void ProjectDatabaseWorker::enqueue(Entry entry) {
    std::unique_lock lock(mutex_);
    entry.ticket = ++posted_;
    if (!worker_.joinable()) {
        lock.unlock();
        run_entry(entry);
        lock.lock();
        return;
    }
    if (entry.project) {
        // A save replaces the waiting save of its project when only other saves were posted
        // after it (saves of different projects do not depend on each other's order). It moves
        // to the end, so tickets stay in queue order.
        for (auto it = pending_.rbegin(); it != pending_.rend() && it->project; ++it) {
            if (*it->project == *entry.project) {
                pending_.erase(std::next(it).base());
                break;
            }
        }
    }
    pending_.push_back(std::move(entry));
    wake_.notify_one();
}

void ProjectDatabaseWorker::run_entry(Entry& entry) {
    if (entry.step) {
        try {
            entry.step();
        } catch (const std::exception&) {
            // A step reports its own failures as messages; an exception (out of memory) must not
            // end the worker and leave every later step waiting.
        }
        return;
    }
    std::optional<std::string> error = write(*entry.project, entry.settings);
    SaveReport report;
    {
        std::lock_guard lock(mutex_);
        ++writes_;
        if (error || saves_failing_) report = report_;
        saves_failing_ = error.has_value();
    }
    if (report) report(*entry.project, error);
}

void ProjectDatabaseWorker::flush() {
    std::unique_lock lock(mutex_);
    if (!worker_.joinable() || std::this_thread::get_id() == worker_.get_id()) return;
    std::uint64_t ticket = posted_;
    done_.wait(lock, [&] { return finished_ >= ticket || !worker_.joinable(); });
}

void ProjectDatabaseWorker::start_worker() {
    std::lock_guard lock(mutex_);
    if (worker_.joinable()) return;
    stopping_ = false;
    worker_ = std::thread([this] { run(); });
}

void ProjectDatabaseWorker::stop() {
    {
        std::lock_guard lock(mutex_);
        if (!worker_.joinable()) return;
        stopping_ = true;
        wake_.notify_one();
    }
    worker_.join();
    std::lock_guard lock(mutex_);
    worker_ = std::thread();
    done_.notify_all();
}

unsigned long ProjectDatabaseWorker::writes() const {
    std::lock_guard lock(mutex_);
    return writes_;
}

void ProjectDatabaseWorker::on_save_outcome(SaveReport report) {
    std::lock_guard lock(mutex_);
    report_ = std::move(report);
}

void ProjectDatabaseWorker::run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [&] { return stopping_ || !pending_.empty(); });
        if (pending_.empty()) break;  // stopping, and nothing is left to run
        Entry entry = std::move(pending_.front());
        pending_.pop_front();
        bool skip = stopping_ && entry.only_reads;
        lock.unlock();
        if (!skip) run_entry(entry);
        lock.lock();
        finished_ = entry.ticket;
        done_.notify_all();
    }
    finished_ = posted_;
    done_.notify_all();
}

ProjectDatabaseWorker& project_database() {
    static ProjectDatabaseWorker saves;
    return saves;
}

Result<MemoryStore> open_project_memory() {
    project_database().flush();
    return MemoryStore::open();
}

}  // namespace vesk
