#pragma once
// Saving a project's naming settings. Every keystroke in a settings field saves; in the window
// the saves go to a worker thread that writes only the newest settings of each project, so that
// neither a slow disk nor a database held by another process (each open may wait out SQLite's
// busy timeout) stops the typing. Until a host starts the worker, a save writes at once, which
// is what tests and headless callers want.
//
//   settings_saves().save("Show A", settings);   // returns at once once the worker runs
//   auto store = open_project_memory();          // sees every save made before it
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <thread>

#include "core/memory/memory_store.h"

namespace vesk {

class SettingsSaves {
public:
    SettingsSaves() = default;
    SettingsSaves(const SettingsSaves&) = delete;
    SettingsSaves& operator=(const SettingsSaves&) = delete;
    ~SettingsSaves() { stop(); }

    void save(const std::string& project, const ProjectSettings& settings);
    // Returns once every save made so far is written (or failed to be).
    void flush();

    void start_worker();
    // Writes what is waiting and ends the worker; later saves write at once again.
    void stop();

    // How many project rows were written (for tests of the coalescing).
    unsigned long writes() const;

private:
    void run();

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::map<std::string, ProjectSettings> pending_;
    bool writing_ = false;
    bool stopping_ = false;
    unsigned long writes_ = 0;
    std::thread worker_;
};

// The saves of this process (user-interface thread and hosts).
SettingsSaves& settings_saves();

// The project database as the window's code opens it: after every pending settings save, so a
// read never sees older settings than were saved, and a delete or rename is never undone by a
// save that was still waiting.
Result<MemoryStore> open_project_memory();

}  // namespace vesk
