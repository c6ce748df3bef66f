// The Analysis column with a job of 5,000 files (or --files=N): what a keystroke in the Pattern
// input costs the user-interface thread (plan view computed, column rendered, regions diffed),
// and what a ProcessingProgress event costs during a run of as many items (the plan view must
// not be computed again for it). Measures only; asserts nothing.
//
//   build/bench/bench_analysis_view_bench [--files=50000] [benchmark flags]
//
// Counters: longest_task_ms (the longest single task of the user-interface thread),
// per_event_us (user-interface busy time per progress event, renders included),
// renders, plan_computations (plan views computed during the run: 0 is the aim), ms per
// keystroke (set_pattern message to patch sent), html_kb (the Analysis region's size).
#include <benchmark/benchmark.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "gui/app/plan_memo.h"
#include "gui/app/preview_worker.h"
#include "gui/app/plan_view.h"
#include "gui/components/analysis.h"
#include "gui/page/app_page.h"
#include "gui/ui/render.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
std::uint64_t kFiles = 5'000;  // --files=N

// A scratch card folder on tmpfs (/dev/shm when present) holding an empty file under each
// analysed file's name, as the media folder of a real job does; removed at exit.
struct CardFolder {
    fs::path path;
    CardFolder() {
        fs::path base = fs::exists("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
        std::string templ = (base / "vesk-view-bench-XXXXXX").string();
        if (!mkdtemp(templ.data())) std::perror("mkdtemp");
        path = fs::path(templ) / "CARD";
        fs::create_directories(path);
    }
    ~CardFolder() {
        std::error_code ec;
        fs::remove_all(path.parent_path(), ec);
    }
};

const fs::path& card_folder() {
    static const CardFolder folder;
    return folder.path;
}

// kFiles files of 8 packages (a video and two audio tracks per clip), each with its own
// identifier, in a card folder that holds them (the conflict check reads it as it would a
// real one).
vesk::Analysis make_analysis() {
    vesk::Analysis analysis;
    const fs::path& folder = card_folder();
    static bool made = false;
    for (std::uint64_t i = 0; i < kFiles; ++i) {
        vesk::MxfFile f;
        const int track = int(i % 3);
        const char letter = track == 0 ? 'V' : 'A';
        const int number = track == 0 ? 1 : track;
        const std::string id = fmt::format("{:08X}", 0x10000000 + i);
        f.file_name = fmt::format("CAM{}_{}{:02}.{}.mxf", char('A' + i % 8), letter, number, id);
        f.path = folder / f.file_name;
        f.metadata.package_name = fmt::format("SHOW_CAM{}_0316_120000", char('A' + i % 8));
        f.metadata.codec = track == 0 ? std::optional<std::string>("DNxHD 145") : std::nullopt;
        f.metadata.bit_rate = 145'000'000;
        f.metadata.last_modified = "2024-03-16 12:00:00.000";
        f.track.track_type = track == 0 ? vesk::TrackType::Video : vesk::TrackType::Audio;
        f.track.track_number = std::uint8_t(number);
        f.track.uuid = id;
        if (!made) std::ofstream(f.path.native()).flush();
        analysis.files.push_back(std::move(f));
    }
    // A folder changed moments ago is read again on every check; a card's folder has been
    // sitting there for a while.
    if (!made) std::this_thread::sleep_for(std::chrono::milliseconds(3100));
    made = true;
    return analysis;
}

vesk::Settings uuid_settings() {
    vesk::Settings s;
    s.mode = vesk::NamingMode::Variables;
    s.pattern = "{uuid}";
    return s;
}

void BM_ComputePlanView(benchmark::State& state) {
    const vesk::Analysis analysis = make_analysis();
    const vesk::Settings settings = uuid_settings();
    const bool check = state.range(0) != 0;
    for (auto _ : state) benchmark::DoNotOptimize(vesk::compute_plan_view(analysis, settings, {}, check));
    state.SetLabel(check ? "check on (Ready)" : "check off (Processing, Done)");
}

void BM_RenderAnalysisColumn(benchmark::State& state) {
    vesk::AppState app;
    vesk::Job job;
    job.id = 0;
    job.folders = {"/media/CARD"};
    job.state = vesk::JobState::Processing{1, kFiles};
    job.analysis = make_analysis();
    app.jobs.push_back(std::move(job));
    app.selected = 0;
    app.settings = uuid_settings();
    vesk::PlanMemo memo;
    std::size_t bytes = 0;
    for (auto _ : state) {
        std::string html = vesk::ui::render_html(vesk::components::analysis_column(app, memo.view(app)));
        bytes = html.size();
        benchmark::DoNotOptimize(html);
    }
    state.counters["html_kb"] = double(bytes) / 1024;
    state.counters["plan_computations"] = double(memo.computations());
}

// What every render pays to learn that the plan view is still valid.
void BM_MemoUnchanged(benchmark::State& state) {
    vesk::AppState app;
    vesk::Job job;
    job.id = 0;
    job.folders = {"/media/CARD"};
    job.state = vesk::JobState::Processing{1, kFiles};
    job.analysis = make_analysis();
    app.jobs.push_back(std::move(job));
    app.selected = 0;
    app.settings = uuid_settings();
    vesk::PlanMemo memo;
    (void)memo.view(app);
    for (auto _ : state) benchmark::DoNotOptimize(memo.view(app));
    state.counters["plan_computations"] = double(memo.computations());
}

// A host loop with GLib's priorities (posted work before idle work) that counts its busy time.
class LoopHost : public vesk::ui::Host {
public:
    void post(std::function<void()> fn) override {
        std::lock_guard lock(mutex_);
        posted_.push_back(std::move(fn));
        wake_.notify_one();
    }
    void when_idle(std::function<void()> fn) override { idle_.push_back(std::move(fn)); }
    void send_to_page(std::string message) override { last_message = std::move(message); ++sent; }
    void choose_folders(bool, std::function<void(std::vector<fs::path>)>) override {}

    void run(const std::function<bool()>& done) {
        while (true) {
            std::deque<std::function<void()>> batch;
            {
                std::unique_lock lock(mutex_);
                if (posted_.empty() && idle_.empty()) {
                    if (done()) return;
                    wake_.wait_for(lock, std::chrono::milliseconds(1), [&] { return !posted_.empty(); });
                    continue;
                }
                batch.swap(posted_);
            }
            if (!batch.empty()) {
                for (auto& fn : batch) timed(fn);
            } else {
                auto fn = std::move(idle_.front());
                idle_.pop_front();
                timed(fn);
            }
        }
    }

    // Runs one task of the loop (a posted function, an idle one, or a message from the page).
    void timed(const std::function<void()>& fn) {
        auto start = Clock::now();
        fn();
        const auto took = Clock::now() - start;
        busy += took;
        longest = std::max(longest, took);
    }

    Clock::duration busy{};
    Clock::duration longest{};  // the longest single task
    std::string last_message;
    std::size_t sent = 0;

private:
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> posted_;
    std::deque<std::function<void()>> idle_;
};

// A page whose selected job holds the kFiles-file analysis, in variables mode with "{uuid}".
// The analysis arrives grouped, as the analysis worker hands it over.
struct LoadedPage {
    explicit LoadedPage(vesk::page::PageOptions options) : page(host, std::move(options)) {
        (void)page.document_html({});
        page.on_message(R"({"event":"ready"})");
        page.on_drop({"/media/CARD"});
        vesk::Analysis analysis = make_analysis();
        auto grouped = std::make_shared<const vesk::GroupedAnalysis>(vesk::group_analysis(analysis));
        host.busy = host.longest = {};
        page.sender().send(vesk::AppEvent::AnalysisDone{0, std::move(analysis), std::move(grouped)});
        host.run([&] { return page.state().jobs[0].state.is<vesk::JobState::Ready>() && page.renders() > 0; });
        host.run([] { return true; });
        ready_busy = host.busy;
        ready_longest = host.longest;
        host.timed([&] { page.on_message(R"({"event":"change","action":"set_naming_mode","args":[],"value":"variables"})"); });
        host.timed([&] { page.on_message(R"({"event":"input","action":"set_pattern","args":[],"value":"{uuid}"})"); });
        host.run([] { return true; });
    }
    Clock::duration ready_busy{}, ready_longest{};
    LoopHost host;
    vesk::page::AppPage page;
};

vesk::page::PageOptions no_threads() {
    return {.start_thread = [](std::function<void()>) {}};
}

void BM_PatternKeystroke(benchmark::State& state) {
    LoadedPage loaded(no_threads());
    loaded.host.longest = {};
    std::string pattern = "{uuid}";
    for (auto _ : state) {
        pattern.insert(pattern.begin(), 'k');
        std::size_t sent = loaded.host.sent;
        const std::string message = nlohmann::json{{"event", "input"}, {"action", "set_pattern"},
                                                   {"args", nlohmann::json::array()}, {"value", pattern}}.dump();
        auto start = Clock::now();
        loaded.host.timed([&] { loaded.page.on_message(message); });
        loaded.host.run([&] { return loaded.host.sent > sent; });
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    }
    state.counters["patch_kb"] = double(loaded.host.last_message.size()) / 1024;
    state.counters["longest_task_ms"] = std::chrono::duration<double, std::milli>(loaded.host.longest).count();
}

// The analysis result arriving until the Ready column is on the page: the user-interface
// thread's busy time and its longest single task (the event, the render).
void BM_AnalysisDoneToReady(benchmark::State& state) {
    double busy_ms = 0, longest_ms = 0;
    for (auto _ : state) {
        LoadedPage loaded(no_threads());
        busy_ms += std::chrono::duration<double, std::milli>(loaded.ready_busy).count();
        longest_ms = std::max(longest_ms, std::chrono::duration<double, std::milli>(loaded.ready_longest).count());
    }
    state.counters["ui_ms"] = busy_ms / double(state.iterations());
    state.counters["longest_task_ms"] = longest_ms;
}

// Process pressed: the plan built and checked for the run on the user-interface thread (the
// run itself is not started here).
void BM_ProcessPressed(benchmark::State& state) {
    double longest_ms = 0;
    std::unique_ptr<LoadedPage> loaded;
    for (auto _ : state) {
        state.PauseTiming();
        loaded.reset();
        loaded = std::make_unique<LoadedPage>(no_threads());
        loaded->host.longest = {};
        state.ResumeTiming();
        loaded->host.timed([&] { loaded->page.on_message(R"({"event":"click","action":"process","args":[]})"); });
        loaded->host.run([] { return true; });
        longest_ms = std::max(longest_ms, std::chrono::duration<double, std::milli>(loaded->host.longest).count());
    }
    state.counters["longest_task_ms"] = longest_ms;
}

void BM_ProcessingProgressEvents(benchmark::State& state) {
    double ui_s = 0, renders = 0, computations = 0, longest_ms = 0;
    for (auto _ : state) {
        LoadedPage loaded(no_threads());
        // The first progress turns the job to Processing: the check goes off, one computation.
        loaded.page.sender().send(vesk::AppEvent::ProcessingProgress{0, 0, kFiles});
        loaded.host.run([] { return true; });
        loaded.host.busy = loaded.host.longest = {};
        unsigned long renders_before = loaded.page.renders();
        unsigned long computed_before = vesk::plan_previews().computations();
        // Paced like a run of quick renames: one item every 100 µs (5,000 in about half a second).
        std::thread producer([tx = loaded.page.sender()] {
            auto next = Clock::now();
            for (std::uint64_t i = 1; i <= kFiles; ++i) {
                tx.send(vesk::AppEvent::ProcessingProgress{0, i, kFiles});
                next += std::chrono::microseconds(100);
                std::this_thread::sleep_until(next);
            }
        });
        const std::string last = fmt::format("Processing {}/{}", kFiles, kFiles);
        loaded.host.run([&] { return loaded.host.last_message.find(last) != std::string::npos; });
        producer.join();
        ui_s += std::chrono::duration<double>(loaded.host.busy).count();
        longest_ms = std::max(longest_ms, std::chrono::duration<double, std::milli>(loaded.host.longest).count());
        renders += double(loaded.page.renders() - renders_before);
        computations += double(vesk::plan_previews().computations() - computed_before);
    }
    double n = double(state.iterations());
    state.counters["ui_ms"] = ui_s / n * 1000;
    state.counters["per_event_us"] = ui_s / n / double(kFiles) * 1e6;
    state.counters["renders"] = renders / n;
    state.counters["plan_computations"] = computations / n;
    state.counters["longest_task_ms"] = longest_ms;
}

BENCHMARK(BM_ComputePlanView)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MemoUnchanged)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RenderAnalysisColumn)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AnalysisDoneToReady)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_PatternKeystroke)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(30);
BENCHMARK(BM_ProcessPressed)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_ProcessingProgressEvents)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
    // --files=N is this benchmark's own flag; the rest go to the benchmark library.
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg.starts_with("--files=")) kFiles = std::strtoull(argv[i] + 8, nullptr, 10);
        else argv[kept++] = argv[i];
    }
    argc = kept;
    // The analysis result asks the project database about the media: keep it out of the user's.
    const fs::path db = fs::temp_directory_path() / fmt::format("vesk-bench-{}.db", ::getpid());
    setenv("VESK_MEMORY_DB", db.c_str(), 1);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ec;
    fs::remove(db, ec);
    return 0;
}
