// Adding a job whose folder holds a large rollback file: how long the window's thread is busy.
// add_job hands the read to a thread (here a starter that only queues it, so the figure is the
// window's part alone); journal_read is that read itself, which is what the window's thread
// spent on every add before the read moved off it. media_signature is the project prompt's
// summary of a finished analysis, which the reducer still computes on the window's thread.
// Asserts nothing.
//
//   build/bench/bench_add_job_bench --benchmark_counters_tabular=true
//
// Argument: entries in the folder's one recorded run (add_job, journal_read) or analysed files
// (media_signature).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fmt/format.h>
#include <functional>
#include <string>
#include <vector>

#include "core/analysis/file_group.h"
#include "core/rollback/history_file.h"
#include "gui/app/jobs.h"
#include "gui/app/plan_view.h"
#include "gui/app/reducer.h"
#include "gui/app/rollback_run.h"

namespace {

namespace fs = std::filesystem;
using namespace vesk;

// The scratch folders, removed at exit.
struct Scratch {
    fs::path root = fs::temp_directory_path() / fmt::format("vesk-bench-add-job-{}", ::getpid());
    ~Scratch() {
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }
};
Scratch scratch;

// A folder whose rollback file records one move run of `entries` camera files.
fs::path journalled_folder(std::size_t entries) {
    fs::path folder = scratch.root / std::to_string(entries);
    if (fs::exists(folder / "rollback.vesk")) return folder;
    fs::create_directories(folder);
    RollbackRecord run{.created_utc = "2024-03-14T09:30:00Z", .operation = "move"};
    for (std::size_t i = 0; i < entries; ++i) {
        std::string name = fmt::format("A{:03}C{:03}_240314_R1AB.V01.{:08X}.mxf", i / 1000 + 1, i % 1000 + 1, i);
        run.entries.push_back(RollbackEntry{
            .original_path = folder / name, .new_path = folder / ("SHOW_" + name), .status = EntryStatus::Done});
    }
    if (!rollback::save_history(folder, RollbackHistory{{std::move(run)}})) std::abort();
    return folder;
}

void add_job(benchmark::State& state) {
    fs::path folder = journalled_folder(static_cast<std::size_t>(state.range(0)));
    std::vector<std::function<void()>> queued;
    ThreadStarter queue = [&](std::function<void()> work) { queued.push_back(std::move(work)); };
    EventReceiver rx([] {});
    for (auto _ : state) {
        state.PauseTiming();
        StateCell cell(initial_state());
        queued.clear();
        state.ResumeTiming();
        // As the window adds a job: the write, then the start of the runs it asked for.
        vesk::add_job(cell, {folder});
        start_job_runs(cell, rx.sender(), queue);
        benchmark::DoNotOptimize(cell.read().jobs.size());
    }
}

void journal_read(benchmark::State& state) {
    fs::path folder = journalled_folder(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(rollback_folder_views({folder}));
}

// Camera A and B clips, one video and two audio files each.
std::vector<MxfFile> analysed_files(std::size_t count) {
    std::vector<MxfFile> files;
    for (std::size_t i = 0; files.size() < count; ++i) {
        for (int track = 0; track < 3 && files.size() < count; ++track) {
            MxfFile f;
            std::string clip = fmt::format("{}{:03}C{:03}_240314_R1AB", i % 2 ? 'B' : 'A', i / 1000 + 1, i % 1000 + 1);
            f.metadata.package_name = clip;
            f.track.track_type = track == 0 ? TrackType::Video : TrackType::Audio;
            f.track.track_number = static_cast<std::uint8_t>(track == 0 ? 1 + i % 2 : track);
            f.path = fmt::format("/media/Avid MediaFiles/MXF/1/{}.{}.{:08X}.mxf", clip, track ? "A01" : "V01", i);
            files.push_back(std::move(f));
        }
    }
    return files;
}

void media_signature(benchmark::State& state) {
    std::vector<FileGroup> groups = group_files(analysed_files(static_cast<std::size_t>(state.range(0))), 100);
    for (auto _ : state) benchmark::DoNotOptimize(vesk::media_signature(groups));
}

}  // namespace

BENCHMARK(add_job)->Arg(1'000)->Arg(50'000)->Unit(benchmark::kMillisecond);
BENCHMARK(journal_read)->Arg(1'000)->Arg(50'000)->Unit(benchmark::kMillisecond);
BENCHMARK(media_signature)->Arg(5'000)->Arg(50'000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
