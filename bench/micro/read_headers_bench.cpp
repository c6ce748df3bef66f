// Reading the headers of a folder of OP-Atom files with `analyze`, beside the floor of any
// reader: open each file, read its first 8 KiB, close it. Warm: the files are in the page
// cache. Cold: before every round each file's pages are dropped with
// posix_fadvise(POSIX_FADV_DONTNEED), so every read goes to the disk; there the number of
// readers (reads in flight) decides the time.
//
//   VESK_BENCH_MEDIA=FOLDER BUILD/bench/bench_read_headers_bench
// bench/read_headers.sh makes the folder (20,000 files) and runs this.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "core/analysis/analysis.h"
#include "core/mxf/shared_dictionary.h"

namespace {

using namespace vesk;

const std::filesystem::path& media() {
    static const std::filesystem::path folder = [] {
        const char* env = std::getenv("VESK_BENCH_MEDIA");
        if (!env || !*env) {
            std::fprintf(stderr, "set VESK_BENCH_MEDIA to a folder of MXF files\n");
            std::exit(2);
        }
        return std::filesystem::path(env);
    }();
    return folder;
}

const std::vector<std::filesystem::path>& files() {
    static const std::vector<std::filesystem::path> list = collect_mxf_files(media());
    return list;
}

void evict_all() {
    for (const auto& path : files()) {
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) continue;
        ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
        ::close(fd);
    }
}

void warm_all() {
    static char buffer[65536];
    for (const auto& path : files()) {
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) continue;
        while (::read(fd, buffer, sizeof buffer) > 0) {
        }
        ::close(fd);
    }
}

std::size_t read_floor() {
    static char buffer[8192];
    std::size_t bytes = 0;
    for (const auto& path : files()) {
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) continue;
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n > 0) bytes += static_cast<std::size_t>(n);
        ::close(fd);
    }
    return bytes;
}

void count_files(benchmark::State& state) {
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(files().size()));
    state.counters["files"] = static_cast<double>(files().size());
}

void BM_FloorWarm(benchmark::State& state) {
    warm_all();
    for (auto _ : state) benchmark::DoNotOptimize(read_floor());
    count_files(state);
}

void BM_AnalyzeWarm(benchmark::State& state) {
    warm_all();
    const auto readers = static_cast<std::size_t>(state.range(0));
    (void)shared_dictionary();  // built once per process, not timed
    for (auto _ : state) benchmark::DoNotOptimize(analyze({media()}, {}, readers));
    count_files(state);
}

// The folder walk alone (every entry listed, each real file once, sorted): the part of analyze
// that no reader thread can take over.
void BM_CollectWarm(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(collect_job_files({media()}));
    count_files(state);
}

void BM_FloorCold(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        evict_all();
        state.ResumeTiming();
        benchmark::DoNotOptimize(read_floor());
    }
    count_files(state);
}

void BM_AnalyzeCold(benchmark::State& state) {
    const auto readers = static_cast<std::size_t>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        evict_all();
        state.ResumeTiming();
        benchmark::DoNotOptimize(analyze({media()}, {}, readers));
    }
    count_files(state);
}

const auto kDefault = static_cast<std::int64_t>(default_analysis_readers());

BENCHMARK(BM_FloorWarm)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_AnalyzeWarm)->Arg(1)->Arg(kDefault)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_CollectWarm)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_FloorCold)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_AnalyzeCold)->Arg(1)->Arg(2)->Arg(4)->Arg(kDefault)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
