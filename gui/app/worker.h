#pragma once
// Background work: each run (analysis, processing, rollback, history load) gets a thread of its
// own with owned copies of its inputs and a clone of the event channel's sending end.
#include <functional>
#include <string>

namespace vesk {

// Runs work on a new thread of its own; throws std::system_error when no thread can be started.
using ThreadStarter = std::function<void(std::function<void()> work)>;
ThreadStarter detached_thread_starter();

// Starts work through start_thread. When no thread can be started, no_thread runs here with the
// system's text, so that the run still ends with a message (the job fails instead of waiting).
void start_worker(const ThreadStarter& start_thread, std::function<void()> work,
                  const std::function<void(std::string error)>& no_thread);

}  // namespace vesk
