#pragma once
// The application page on a host: the state cell, the event channel and its loop, the action
// table and the region renderer. create_page returns one of these; tests and benchmarks use the
// concrete type to reach the state and the channel.
#include <chrono>
#include <functional>
#include <memory>

#include <memory>

#include "gui/app/worker.h"
#include "gui/state/app_state.h"
#include "gui/app/event_channel.h"
#include "gui/ui/host.h"

namespace vesk::page {

struct PageOptions {
    // How background runs get their threads (tests pass one that never starts them).
    ThreadStarter start_thread = detached_thread_starter();
    // Renders are at most one per idle turn and at most one per interval (a display frame);
    // zero leaves only the idle-turn coalescing.
    std::chrono::microseconds frame_interval{16'667};
    // Runs once on the starting state, before anything is shown. create_page passes the
    // start-up steps that load the remembered project; tests leave the database alone.
    std::function<void(AppState&)> start_up;
};

class AppPage final : public ui::Page {
public:
    explicit AppPage(ui::Host& host, PageOptions options = {});
    ~AppPage() override;

    std::string document_html(const ui::DocumentOptions& options) override;
    void on_message(std::string_view json) override;
    void on_drop(std::vector<std::filesystem::path> folders) override;

    const AppState& state() const;
    // A sending end of the page's channel, as background threads get it.
    EventSender sender() const;
    // Patches sent to the page so far (renders that changed at least one region).
    unsigned long patches_sent() const;
    // Renders run so far (coalesced: one per idle turn after any number of writes).
    unsigned long renders() const;

    struct Core;

private:
    std::shared_ptr<Core> core_;
};

}  // namespace vesk::page
