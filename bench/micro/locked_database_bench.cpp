// The window's events while another process holds the project database (BEGIN EXCLUSIVE, kept
// for the whole run): how long each event keeps the user-interface thread, from the page's
// message to its return. Start-up is the building of the page with the remembered project.
// Arg 0 runs every database step on the window's thread (no background worker, as a headless
// caller has it); arg 1 starts the application's background work as the hosts do. Asserts
// nothing.
//
//   build/bench/bench_locked_database_bench --benchmark_counters_tabular=true
//
// Counters (milliseconds of the window's thread): startup, switch_project, open_dialog,
// keystroke (a character typed into Pattern, which saves), open_history.
#include <benchmark/benchmark.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <functional>
#include <string>

#include "core/project_database/memory_store.h"
#include "gui/app/project_dialog.h"
#include "gui/app/projects.h"
#include "gui/page/app_page.h"
#include "gui/page/create_page.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

class QuietHost : public vesk::ui::Host {
public:
    void post(std::function<void()> fn) override { posted.push_back(std::move(fn)); }
    void when_idle(std::function<void()>) override {}
    void send_to_page(std::string) override {}
    void choose_folders(bool, std::function<void(std::vector<fs::path>)>) override {}
    std::deque<std::function<void()>> posted;
};

// A child process that opens its own connection, takes the exclusive lock and keeps it.
pid_t hold_exclusive_lock(const fs::path& db) {
    int ready[2];
    if (::pipe(ready) != 0) return -1;
    pid_t pid = ::fork();
    if (pid == 0) {
        sqlite3* connection = nullptr;
        bool ok = sqlite3_open_v2(db.c_str(), &connection, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK &&
                  sqlite3_exec(connection, "BEGIN EXCLUSIVE; INSERT INTO app_state (key, value) VALUES ('held', 'x');",
                               nullptr, nullptr, nullptr) == SQLITE_OK;
        char answer = ok ? 'y' : 'n';
        (void)!::write(ready[1], &answer, 1);
        ::sleep(300);
        ::_exit(0);
    }
    char answer = 0;
    (void)!::read(ready[0], &answer, 1);
    ::close(ready[0]);
    ::close(ready[1]);
    return answer == 'y' ? pid : -1;
}

double ms_of(const std::function<void()>& fn) {
    auto start = Clock::now();
    fn();
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

void BM_EventsWithTheDatabaseHeld(benchmark::State& state) {
    const bool worker = state.range(0) != 0;
    fs::path dir = fs::temp_directory_path() / ("vesk-locked-bench-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    fs::path db = dir / "vesk.db";
    ::setenv("VESK_MEMORY_DB", db.c_str(), 1);
    {
        auto store = vesk::MemoryStore::open_at(db);
        vesk::ProjectSettings show;
        show.prefix = "S";
        (void)store->save("_default", vesk::ProjectSettings::defaults());
        (void)store->save("Show", show);
        (void)store->record_folder("Show", dir / "show");
        (void)store->set_last_project("Show");
    }
    for (auto _ : state) {
        pid_t holder = hold_exclusive_lock(db);
        if (holder < 0) {
            state.SkipWithError("the other process did not take the lock");
            break;
        }
        if (worker) vesk::page::start_background_work();
        QuietHost host;
        vesk::page::PageOptions options;
        options.start_thread = [](std::function<void()>) {};  // no analyses or history threads
        {
            vesk::page::PageOptions starting = options;
            starting.start_up = vesk::load_startup_project;
            std::unique_ptr<vesk::page::AppPage> page;
            state.counters["startup"] = ms_of([&] { page = std::make_unique<vesk::page::AppPage>(host, starting); });
        }
        // The other events on a page whose settings are the default project's.
        vesk::page::AppPage page(host, options);
        state.counters["keystroke"] =
            ms_of([&] { page.on_message(R"({"event":"input","action":"set_pattern","value":"{camera}"})"); });
        state.counters["switch_project"] =
            ms_of([&] { page.on_message(R"({"event":"click","action":"switch_project","args":["Show"]})"); });
        state.counters["open_dialog"] =
            ms_of([&] { page.on_message(R"({"event":"click","action":"open_project_dialog"})"); });
        page.on_message(R"({"event":"click","action":"close_project_dialog"})");
        state.counters["open_history"] =
            ms_of([&] { page.on_message(R"({"event":"click","action":"toggle_history"})"); });
        ::kill(holder, SIGKILL);
        ::waitpid(holder, nullptr, 0);
        if (worker) vesk::page::finish_background_work();
    }
    fs::remove_all(dir);
}

BENCHMARK(BM_EventsWithTheDatabaseHeld)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
