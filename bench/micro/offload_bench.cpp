// The building blocks of a verified offload: hashing in memory per format (what streaming a
// copy through the hasher costs), and reading one large file back from its drive with each
// route (O_DIRECT, or dropped pages and a plain read), hashed with xxh64 or with every format.
//
//   VESK_BENCH_FILE=FILE BUILD/bench/bench_offload_bench
// bench/offload.sh makes the file and runs this beside cp, sync and xxhsum.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>

#include "core/offload/multi_hasher.h"
#include "core/offload/read_back.h"

namespace {

using namespace vesk::offload;

// The buffer is filled once, on the first call, and shared by every in-memory run. hash_in_memory
// asks for it before its timed loop, so the filling is never measured.
const std::string& memory_bytes() {
    static const std::string bytes = [] {
        // A fixed seed gives the same bytes in every process, so runs hash identical input.
        std::mt19937_64 random(22);
        std::string b(std::size_t{256} << 20, '\0');
        // 256 MiB is a multiple of 8, so the 33,554,432 words reach the last byte; another size
        // would leave up to 7 trailing zero bytes.
        for (std::size_t i = 0; i + 8 <= b.size(); i += 8) {
            const std::uint64_t v = random();
            std::memcpy(b.data() + i, &v, 8);
        }
        return b;
    }();
    return bytes;
}

// Read on first use, by read_back_file alone, so a run filtered to the in-memory benchmarks works
// without the variable.
const std::filesystem::path& bench_file() {
    static const std::filesystem::path file = [] {
        const char* env = std::getenv("VESK_BENCH_FILE");
        if (!env || !*env) {
            std::fprintf(stderr, "set VESK_BENCH_FILE to a large file on the drive to read back from\n");
            std::exit(2);
        }
        return std::filesystem::path(env);
    }();
    return file;
}

void hash_in_memory(benchmark::State& state, HashFormats formats) {
    const std::string& bytes = memory_bytes();
    MultiHasher hasher(formats);
    constexpr std::size_t chunk = std::size_t{8} << 20;
    for (auto _ : state) {
        // 256 MiB in 8 MiB chunks makes 32 updates an iteration; substr would shorten a last
        // partial chunk.
        for (std::size_t at = 0; at < bytes.size(); at += chunk)
            hasher.update(std::string_view(bytes).substr(at, chunk));
        benchmark::DoNotOptimize(hasher.finish());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}

// The size is taken once, before the loop, and throws if the file is missing. The throughput holds
// only while the file keeps that size.
void read_back_file(benchmark::State& state, HashFormats formats, bool direct) {
    const auto size = std::filesystem::file_size(bench_file());
    for (auto _ : state) {
        auto back = read_back(bench_file(), formats, {.direct = direct});
        if (!back) {
            state.SkipWithError(back.error().display().c_str());
            return;
        }
        // This is the route read_back reports, not the one asked for: 0 in a direct run means the
        // result was not of the direct kind.
        state.counters["kind_direct"] = back->kind == ReadBackKind::direct;
        benchmark::DoNotOptimize(back->digests);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
}

}  // namespace

BENCHMARK_CAPTURE(hash_in_memory, xxh64, {HashFormat::xxh64})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(hash_in_memory, xxh3, {HashFormat::xxh3})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(hash_in_memory, xxh128, {HashFormat::xxh128})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(hash_in_memory, md5, {HashFormat::md5})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(hash_in_memory, sha1, {HashFormat::sha1})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(hash_in_memory, c4, {HashFormat::c4})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(hash_in_memory, c4_md5_sha1, (HashFormats{HashFormat::c4, HashFormat::md5, HashFormat::sha1}))
    ->Unit(benchmark::kMillisecond)->UseRealTime();
// Wall time counts the waiting on the drive, which CPU time would miss. Three fixed iterations
// keep the library from repeating a long read to fill its minimum time.
BENCHMARK_CAPTURE(read_back_file, direct_xxh64, {HashFormat::xxh64}, true)
    ->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
// Only the route differs from the run above, so the two times compare directly.
BENCHMARK_CAPTURE(read_back_file, evicted_xxh64, {HashFormat::xxh64}, false)
    ->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK_CAPTURE(read_back_file, direct_md5_xxh64, (HashFormats{HashFormat::md5, HashFormat::xxh64}), true)
    ->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

BENCHMARK_MAIN();
