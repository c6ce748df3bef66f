#pragma once
// Scheduling on the GLib main loop that both hosts run on their user-interface thread.
#include <glib.h>

#include <functional>

namespace vesk::host {

namespace detail {
inline gboolean run_once(gpointer data) {
    (*static_cast<std::function<void()>*>(data))();
    return G_SOURCE_REMOVE;
}
inline void destroy(gpointer data) { delete static_cast<std::function<void()>*>(data); }
}  // namespace detail

// Runs fn once on the default main context at the given priority. Attaching a source to the
// default context is safe from any thread, so background threads may call this.
inline void run_on_main_loop(std::function<void()> fn, int priority) {
    g_idle_add_full(priority, detail::run_once, new std::function<void()>(std::move(fn)),
                    detail::destroy);
}

// Host::post: a wake-up from any thread, ahead of idle-time work.
inline void post_soon(std::function<void()> fn) { run_on_main_loop(std::move(fn), G_PRIORITY_DEFAULT); }

// Host::when_idle: once nothing more urgent is pending (the coalesced render of a burst).
inline void when_loop_idle(std::function<void()> fn) {
    run_on_main_loop(std::move(fn), G_PRIORITY_DEFAULT_IDLE);
}

}  // namespace vesk::host
