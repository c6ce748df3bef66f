#pragma once
// The window's project-database work, one step after another on a worker thread: settings
// saves (every keystroke in a settings field saves; only the newest settings of each project
// are written) and the reads and writes of projects, history and processed runs. Neither a slow
// disk nor a database held by another process (each open may wait out SQLite's busy timeout)
// stops the window: it posts the step and gets the answer as a message. Steps run in the order
// they were posted, so a read posted after a save sees it. Until a host starts the worker, a
// save or a step runs at once on the caller's thread, which is what tests and headless callers
// want.
//
//   project_database().save("Show A", settings);             // returns at once once the worker runs
//   project_database().post([=] { auto store = MemoryStore::open(); ... sender.send(...); });
//   auto store = open_project_memory();                    // sees every step posted before it
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "core/project_database/memory_store.h"

namespace vesk {

class ProjectDatabaseWorker {
public:
    ProjectDatabaseWorker() = default;
    ProjectDatabaseWorker(const ProjectDatabaseWorker&) = delete;
    ProjectDatabaseWorker& operator=(const ProjectDatabaseWorker&) = delete;
    ~ProjectDatabaseWorker() { stop(); }

    void save(const std::string& project, const ProjectSettings& settings);
    // Runs step after everything posted or saved before it. The step opens its own store. A
    // step that only reads for the window is not needed once the window is gone: stop() drops
    // it rather than wait out a held database for it.
    enum class Step { Writes, OnlyReads };
    void post(std::function<void()> step, Step kind = Step::Writes);
    // Returns once every save and step posted so far has run (at once on the worker itself).
    void flush();

    void start_worker();
    // Runs the saves and writing steps that are waiting and ends the worker; later saves and
    // steps run at once again.
    void stop();

    // How many project rows were written (for tests of the coalescing).
    unsigned long writes() const;
    // Runs on the worker with the text of every save that could not be written, and with
    // nothing for the first save written after one that failed.
    using SaveReport = std::function<void(const std::string& project, const std::optional<std::string>& error)>;
    void on_save_outcome(SaveReport report);

private:
    struct Entry {
        std::uint64_t ticket = 0;
        std::optional<std::string> project;  // a save of this project's settings
        ProjectSettings settings;
        std::function<void()> step;  // or a step
        bool only_reads = false;
    };

    void run();
    void run_entry(Entry& entry);
    void enqueue(Entry entry);

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable done_;
    std::deque<Entry> pending_;
    std::uint64_t posted_ = 0;    // tickets handed out
    std::uint64_t finished_ = 0;  // every entry up to this ticket has run
    bool stopping_ = false;
    unsigned long writes_ = 0;
    SaveReport report_;
    bool saves_failing_ = false;
    std::thread worker_;
};

// The saves and steps of this process (user-interface thread and hosts).
ProjectDatabaseWorker& project_database();

// The project database as code off the window's thread opens it: after every pending save and
// step, so a read never sees older settings than were saved, and a delete or rename is never
// undone by a save that was still waiting.
Result<MemoryStore> open_project_memory();

}  // namespace vesk
