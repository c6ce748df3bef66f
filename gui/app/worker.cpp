/*
 * Puts background work on a detached thread of its own and turns the std::system_error of a failed
 * start into text for the caller's callback; other exceptions pass through.
 */
#include "gui/app/worker.h"

#include <system_error>
#include <thread>

#include "core/error.h"

namespace vesk {

ThreadStarter detached_thread_starter() {
    return [](std::function<void()> work) { std::thread(std::move(work)).detach(); };
}

void start_worker(const ThreadStarter& start_thread, std::function<void()> work,
                  const std::function<void(std::string error)>& no_thread) {
    try {
        start_thread(std::move(work));
    } catch (const std::system_error& e) {
        no_thread(os_error_text(e.code().value()));
    }
}

}  // namespace vesk
