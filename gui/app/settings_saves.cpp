/*
 * Coalesces settings saves: save() puts the newest settings of each project into pending_, and the
 * worker in run() takes the whole map and writes it with the mutex released. Without a worker,
 * save() writes on the calling thread. The map, the flags and the counter are shared under mutex_;
 * wake_ tells the worker of new work or of stopping, idle_ tells flush() that nothing is waiting
 * or being written.
 */
#include "gui/app/settings_saves.h"

#include <utility>

namespace vesk {

namespace {

bool write(const std::string& project, const ProjectSettings& settings) {
    auto store = MemoryStore::open();
    return store && store->save(project, settings).has_value();
}

}  // namespace

void SettingsSaves::save(const std::string& project, const ProjectSettings& settings) {
    std::unique_lock lock(mutex_);
    if (!worker_.joinable()) {
        lock.unlock();
        (void)write(project, settings);
        lock.lock();
        ++writes_;
        return;
    }
    pending_[project] = settings;
    wake_.notify_one();
}

void SettingsSaves::flush() {
    std::unique_lock lock(mutex_);
    // An empty pending_ is not enough: run() empties it before it writes, so writing_ covers the
    // batch still on its way to disk.
    idle_.wait(lock, [&] { return pending_.empty() && !writing_; });
}

void SettingsSaves::start_worker() {
    std::lock_guard lock(mutex_);
    if (worker_.joinable()) return;
    stopping_ = false;
    worker_ = std::thread([this] { run(); });
}

void SettingsSaves::stop() {
    {
        std::lock_guard lock(mutex_);
        if (!worker_.joinable()) return;
        stopping_ = true;
        wake_.notify_one();
    }
    // Joined with the mutex released, since run() needs it to finish the last batch and leave.
    worker_.join();
    std::lock_guard lock(mutex_);
    worker_ = std::thread();
}

unsigned long SettingsSaves::writes() const {
    std::lock_guard lock(mutex_);
    return writes_;
}

void SettingsSaves::run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [&] { return stopping_ || !pending_.empty(); });
        if (pending_.empty()) break;  // stopping, and nothing is left to write
        // Everything waiting goes in one turn; saves made meanwhile replace what they supersede.
        std::map<std::string, ProjectSettings> batch = std::exchange(pending_, {});
        writing_ = true;
        lock.unlock();
        for (const auto& [project, settings] : batch) (void)write(project, settings);
        lock.lock();
        writes_ += batch.size();
        writing_ = false;
        if (pending_.empty()) idle_.notify_all();
    }
    idle_.notify_all();
}

SettingsSaves& settings_saves() {
    static SettingsSaves saves;
    return saves;
}

Result<MemoryStore> open_project_memory() {
    settings_saves().flush();
    return MemoryStore::open();
}

}  // namespace vesk
