#include "gui/page/app_page.h"
#include "gui/page/create_page.h"

#include <fmt/format.h>

#include "gui/app/actions.h"
#include "gui/app/finished_notice.h"
#include "gui/app/jobs.h"
#include "gui/app/preview.h"
#include "gui/app/processed_actions.h"
#include "gui/app/projects.h"
#include "gui/app/reducer.h"
#include "gui/app/project_database_worker.h"
#include "gui/app/state_cell.h"
#include "gui/assets/assets.h"
#include "gui/components/root.h"
#include "gui/page/document.h"
#include "gui/ui/frame_timer.h"
#include "gui/ui/message.h"
#include "gui/ui/regions.h"

namespace vesk::page {

using ui::DocumentOptions;
using ui::FrameTimer;
using ui::Host;
using ui::Message;
using ui::Region;
using ui::RegionCache;

// Lives in a shared_ptr so that work the host runs later (wake-ups, idle renders, folder
// chooser answers) can find out that the page is gone and do nothing.
struct AppPage::Core : std::enable_shared_from_this<Core> {
    Core(Host& h, PageOptions options)
        : host(h),
          cell(initial_state()),
          start_thread(std::move(options.start_thread)),
          frame_interval(options.frame_interval) {
        if (options.start_up) cell.write(options.start_up);
    }

    Host& host;
    StateCell cell;
    ViewLocal view;
    ThreadStarter start_thread;
    std::chrono::microseconds frame_interval;
    FrameTimer::Clock::time_point last_render{};
    std::unique_ptr<EventReceiver> receiver;
    std::unique_ptr<FrameTimer> timer;
    AppActions actions = app_actions();
    RegionCache sent;
    bool page_ready = false;
    bool render_pending = false;
    bool react_posted = false;
    unsigned long patches = 0;
    unsigned long renders = 0;

    void start() {
        std::weak_ptr<Core> weak = weak_from_this();
        // Runs on the sending thread: it only hands the drain to the user-interface thread.
        receiver = std::make_unique<EventReceiver>([weak, &host = host] {
            host.post([weak] {
                if (auto core = weak.lock()) core->drain();
            });
        });
        timer = std::make_unique<FrameTimer>([weak, &host = host] {
            host.post([weak] {
                if (auto core = weak.lock()) core->render_when_idle();
            });
        });
        cell.on_change([this] {
            request_render();
            react_soon();
        });
        view.on_change([this] { request_render(); });
        // A settings save that cannot be written is said in the window until one is written.
        project_database().on_save_outcome([sender = receiver->sender()](const std::string& project,
                                                                       const std::optional<std::string>& error) {
            if (!error) {
                sender.send(AppEvent::DatabaseRecovered{});
                return;
            }
            sender.send(AppEvent::DatabaseFailed{
                fmt::format("Could not save the settings of {}: {}", project_label(project), *error)});
        });
        // The start-up steps asked for the remembered project.
        react();
    }

    // A write outside an event handler (a folder chooser's answer) may ask for database steps
    // or a new preview too: they are started on the loop's next turn.
    void react_soon() {
        if (react_posted || !receiver) return;
        const AppState& s = cell.read();
        if (s.database_steps.empty() && !preview_wanted(s)) return;
        react_posted = true;
        host.post([weak = weak_from_this()] {
            if (auto core = weak.lock()) {
                core->react_posted = false;
                core->react();
            }
        });
    }

    static bool preview_wanted(const AppState& s) {
        const Job* job = s.selected_job();
        return job && job->analysis && job->preview.asked != preview_key(*job, s.settings);
    }

    // The event loop's turn: every queued event, one write each, in arrival order.
    void drain() {
        for (AppEvent& event : receiver->take_all()) {
            // The end of a run or a rollback is also told to the desktop; the event is kept for
            // that, as applying it moves its report into the state.
            bool ends_work = std::holds_alternative<AppEvent::ProcessingDone>(event.value) ||
                             std::holds_alternative<AppEvent::RollbackDone>(event.value);
            std::optional<AppEvent> ended = ends_work ? std::optional<AppEvent>(event) : std::nullopt;
            cell.write([&](AppState& s) { apply_event(s, std::move(event)); });
            if (ended) {
                if (auto notice = finished_notice(cell.read(), *ended)) host.notify_finished(notice->title, notice->body);
            }
        }
        react();
    }

    // The effects that follow from what the state now says (the database steps and job runs the
    // writes asked for; the selected job's preview when its inputs changed; the history load,
    // when its section is open and the project's history is not there yet): run after every
    // event and message. Render only renders.
    void react() {
        AppContext ctx = context();
        post_database_steps(ctx.cell, ctx.sender);
        request_previews(ctx.cell, ctx.sender, plan_previews());
        start_job_runs(ctx.cell, ctx.sender, ctx.start_thread);
        processed_effects(ctx);
    }

    // Many writes in a burst give one render: on the loop's next idle turn, and no sooner than
    // one frame after the previous render.
    void request_render() {
        if (render_pending) return;
        render_pending = true;
        auto due = last_render + frame_interval;
        if (frame_interval.count() > 0 && FrameTimer::Clock::now() < due && timer->schedule(due)) return;
        render_when_idle();
    }

    void render_when_idle() {
        host.when_idle([weak = weak_from_this()] {
            if (auto core = weak.lock()) core->render();
        });
    }

    void render() {
        render_pending = false;
        // Until the page says it is loaded it shows the document's own first render; "ready"
        // then brings it up to date in full.
        if (!page_ready) return;
        ++renders;
        last_render = FrameTimer::Clock::now();
        std::vector<Region> changed = sent.changed(components::render_regions(cell.read(), view));
        if (changed.empty()) return;
        ++patches;
        host.send_to_page(ui::patch_message(changed));
    }

    AppContext context() {
        std::weak_ptr<Core> weak = weak_from_this();
        FolderChooser chooser = [weak, &host = host](bool multiple,
                                                     std::function<void(std::vector<std::filesystem::path>)> done) {
            host.choose_folders(multiple, [weak, done = std::move(done)](std::vector<std::filesystem::path> folders) {
                if (weak.lock()) done(std::move(folders));
            });
        };
        return AppContext{cell, receiver->sender(), std::move(chooser), start_thread, &view};
    }

    void drop(const std::vector<std::filesystem::path>& folders) {
        AppContext ctx = context();
        add_jobs_for_folders(ctx, folders);
    }

    void on_message(std::string_view text) {
        std::optional<Message> message = ui::parse_message(text);
        if (!message) return;
        if (message->event == "ready") {
            page_ready = true;
            sent.reset();
            react();
            render();
            return;
        }
        if (message->event == "drop") {
            std::vector<std::filesystem::path> folders(message->paths.begin(), message->paths.end());
            drop(folders);
            react();
            return;
        }
        AppContext ctx = context();
        actions.dispatch(ctx, *message);
        react();
    }

    std::string document_html(const DocumentOptions& options) {
        std::vector<Region> regions = components::render_regions(cell.read(), view);
        // A (re)loaded document shows exactly these regions until its bridge says "ready".
        page_ready = false;
        sent.reset();
        (void)sent.changed(regions);
        return build_document(options, components::root_html(regions), make_nonce());
    }
};

AppPage::AppPage(Host& host, PageOptions options) : core_(std::make_shared<Core>(host, std::move(options))) {
    core_->start();
}

AppPage::~AppPage() = default;

std::string AppPage::document_html(const DocumentOptions& options) { return core_->document_html(options); }

void AppPage::on_message(std::string_view json) { core_->on_message(json); }

void AppPage::on_drop(std::vector<std::filesystem::path> folders) { core_->drop(folders); }

const AppState& AppPage::state() const { return core_->cell.read(); }

EventSender AppPage::sender() const { return core_->receiver->sender(); }

unsigned long AppPage::patches_sent() const { return core_->patches; }

unsigned long AppPage::renders() const { return core_->renders; }

std::unique_ptr<ui::Page> create_page(Host& host) {
    PageOptions options;
    options.start_up = load_startup_project;
    return std::make_unique<AppPage>(host, std::move(options));
}

std::string_view app_icon_png() { return assets::icon_png(); }

}  // namespace vesk::page
