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

// A stop runs the saves and writing steps still waiting; reads for the window are not needed
// once it is gone.
ProjectDatabaseWorker::ProjectDatabaseWorker()
    : worker_({.run = [this](Entry& entry, bool stopping) {
                   if (!(stopping && entry.only_reads)) run_entry(entry);
               },
               .ran = [this](const Entry* entry) { ran(entry); }}) {}

void ProjectDatabaseWorker::save(const std::string& project, const ProjectSettings& settings) {
    enqueue(Entry{.project = project, .settings = settings});
}

void ProjectDatabaseWorker::post(std::function<void()> step, Step kind) {
    enqueue(Entry{.step = std::move(step), .only_reads = kind == Step::OnlyReads});
}

void ProjectDatabaseWorker::enqueue(Entry entry) {
    std::unique_lock lock(worker_.mutex());
    entry.ticket = ++posted_;
    if (!worker_.running()) {
        lock.unlock();
        run_entry(entry);
        lock.lock();
        return;
    }
    if (entry.project) {
        // A save replaces the waiting save of its project when only other saves were posted
        // after it (saves of different projects do not depend on each other's order). It moves
        // to the end, so tickets stay in queue order.
        auto& pending = worker_.waiting();
        for (auto it = pending.rbegin(); it != pending.rend() && it->project; ++it) {
            if (*it->project == *entry.project) {
                pending.erase(std::next(it).base());
                break;
            }
        }
    }
    worker_.push(std::move(entry));
}

void ProjectDatabaseWorker::ran(const Entry* entry) {
    finished_ = entry ? entry->ticket : posted_;
    done_.notify_all();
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
        std::lock_guard lock(worker_.mutex());
        ++writes_;
        if (error || saves_failing_) report = report_;
        saves_failing_ = error.has_value();
    }
    if (report) report(*entry.project, error);
}

void ProjectDatabaseWorker::flush() {
    std::unique_lock lock(worker_.mutex());
    if (!worker_.running() || std::this_thread::get_id() == worker_.thread_id()) return;
    std::uint64_t ticket = posted_;
    done_.wait(lock, [&] { return finished_ >= ticket || !worker_.running(); });
}

void ProjectDatabaseWorker::start_worker() { worker_.start(); }

void ProjectDatabaseWorker::stop() { worker_.stop(); }

unsigned long ProjectDatabaseWorker::writes() const {
    std::lock_guard lock(worker_.mutex());
    return writes_;
}

void ProjectDatabaseWorker::on_save_outcome(SaveReport report) {
    std::lock_guard lock(worker_.mutex());
    report_ = std::move(report);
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
