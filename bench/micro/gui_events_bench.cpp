// 10,000 AnalysisProgress events for one job through the application's real event channel,
// reducer, coalesced renderer and region diff, on a host loop with GLib's priorities (posted
// work before idle work). Measures how long the user-interface thread is busy applying them and
// how many renders (at most one per idle turn) they cost; asserts nothing.
//
//   build/bench/bench_gui_events_bench
//
// Three arrivals: a burst already queued, a producer thread sending flat out, and one paced
// like a running analysis.
// Counters: ui_ms (user-interface thread busy time for the whole run), events_per_ui_s,
// renders, patches, renders_per_s (over the wall time), max_renders_per_frame (renders inside
// any 16.7 ms window).
#include <benchmark/benchmark.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

#include "gui/page/app_page.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr std::uint64_t kEvents = 10'000;

class LoopHost : public vesk::ui::Host {
public:
    void post(std::function<void()> fn) override {
        std::lock_guard lock(mutex_);
        posted_.push_back(std::move(fn));
        wake_.notify_one();
    }
    void when_idle(std::function<void()> fn) override { idle_.push_back(std::move(fn)); }
    void send_to_page(std::string message) override {
        bytes_sent += message.size();
        last_message = std::move(message);
    }
    void choose_folders(bool, std::function<void(std::vector<std::filesystem::path>)>) override {}

    // Runs until done() holds; the busy time excludes waiting for the producer.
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
            auto start = Clock::now();
            if (!batch.empty()) {
                for (auto& fn : batch) fn();
            } else {
                auto fn = std::move(idle_.front());
                idle_.pop_front();
                fn();
                idle_turns.push_back(start);
            }
            busy += Clock::now() - start;
        }
    }

    Clock::duration busy{};
    std::vector<Clock::time_point> idle_turns;  // when each idle function (a render) ran
    std::size_t bytes_sent = 0;
    std::string last_message;

private:
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> posted_;
    std::deque<std::function<void()>> idle_;
};

int max_per_frame(const std::vector<Clock::time_point>& times) {
    constexpr auto kFrame = std::chrono::microseconds(16'667);
    int best = 0;
    std::size_t first = 0;
    for (std::size_t i = 0; i < times.size(); ++i) {
        while (times[i] - times[first] >= kFrame) ++first;
        best = std::max(best, int(i - first + 1));
    }
    return best;
}

// Every event applied and the page shown the last count.
bool finished(const LoopHost& host) { return host.last_message.find("Analyzing 10000/10000") != std::string::npos; }

enum class Arrival {
    Burst,      // every event queued before the loop turns (a burst that arrived at once)
    Streaming,  // a background thread sends as fast as it can while the loop runs
    Paced,      // one event every 50 µs, like an analysis of small files: 10,000 in about 0.6 s
};

void run_events(benchmark::State& state, Arrival arrival) {
    double ui_s = 0, wall_s = 0, renders = 0, patches = 0;
    int worst_frame = 0;
    for (auto _ : state) {
        LoopHost host;
        // The job's own analysis never starts; renders are paced as in the application.
        vesk::page::AppPage page(host, {.start_thread = [](std::function<void()>) {}});
        (void)page.document_html({});
        page.on_message(R"({"event":"ready"})");
        page.on_drop({"/media/CARD_01"});
        host.run([] { return true; });
        unsigned long renders_before = page.renders(), patches_before = page.patches_sent();
        host.busy = {};
        host.idle_turns.clear();

        vesk::EventSender tx = page.sender();
        auto produce = [tx, arrival] {
            auto next = Clock::now();
            for (std::uint64_t i = 1; i <= kEvents; ++i) {
                tx.send(vesk::AppEvent::AnalysisProgress{0, i, kEvents});
                if (arrival == Arrival::Paced) {
                    next += std::chrono::microseconds(50);
                    std::this_thread::sleep_until(next);
                }
            }
        };
        auto start = Clock::now();
        std::thread producer;
        if (arrival == Arrival::Burst) produce();
        else producer = std::thread(produce);
        host.run([&] { return finished(host); });
        if (producer.joinable()) producer.join();
        wall_s += std::chrono::duration<double>(Clock::now() - start).count();
        ui_s += std::chrono::duration<double>(host.busy).count();
        renders += double(page.renders() - renders_before);
        patches += double(page.patches_sent() - patches_before);
        worst_frame = std::max(worst_frame, max_per_frame(host.idle_turns));
    }
    double n = double(state.iterations());
    state.counters["ui_ms"] = ui_s / n * 1000;
    state.counters["events_per_ui_s"] = double(kEvents) * n / ui_s;
    state.counters["renders"] = renders / n;
    state.counters["patches"] = patches / n;
    state.counters["renders_per_s"] = renders / wall_s;
    state.counters["max_renders_per_frame"] = worst_frame;
}

void BM_GuiEventsBurst(benchmark::State& state) { run_events(state, Arrival::Burst); }
void BM_GuiEventsStreaming(benchmark::State& state) { run_events(state, Arrival::Streaming); }
void BM_GuiEventsPaced(benchmark::State& state) { run_events(state, Arrival::Paced); }

BENCHMARK(BM_GuiEventsBurst)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_GuiEventsStreaming)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_GuiEventsPaced)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
