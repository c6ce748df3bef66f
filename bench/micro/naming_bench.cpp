// Naming a job of N files: grouping, a name per file, the plan and its conflict check, and all
// four together as a plan of the application is made (the groups hold the analysis's own
// records; one engine serves every group without a '/' choice of its own).
// Clips of one video and two audio files; targets in a tmpfs folder (/dev/shm when present)
// so the check measures the system calls, not a disk.
//
//   build/bench/bench_naming_bench --benchmark_filter=All
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "core/analysis/file_group.h"
#include "core/naming/naming_engine.h"
#include "core/naming/plan.h"

namespace {

namespace fs = std::filesystem;
using namespace vesk;

// A scratch folder on tmpfs for the targets, removed at exit.
const fs::path& media_folder() {
    static const struct Folder {
        fs::path path;
        Folder() {
            fs::path base = fs::exists("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
            std::string templ = (base / "vesk-naming-bench-XXXXXX").string();
            if (!mkdtemp(templ.data())) std::perror("mkdtemp");
            path = templ;
        }
        ~Folder() {
            std::error_code ec;
            fs::remove_all(path, ec);
        }
    } folder;
    return folder.path;
}

MxfFile make_file(std::size_t clip, TrackType type, std::uint8_t number) {
    char package[64], name[64], uuid[16];
    std::snprintf(package, sizeof package, "SHOW_CAM%c_0314_%06zu", static_cast<char>('A' + clip % 26), clip);
    std::snprintf(name, sizeof name, "C%06zu%c%02u.%08zX.mxf", clip, type == TrackType::Video ? 'V' : 'A',
                  static_cast<unsigned>(number), clip * 3 + number);
    std::snprintf(uuid, sizeof uuid, "%08zX", clip * 3 + number);
    MxfFile file;
    file.path = media_folder() / name;
    file.file_name = name;
    file.metadata.package_name = package;
    file.metadata.operational_pattern = "OP-Atom";
    file.metadata.last_modified = "2024-03-14 10:22:33.000";
    file.metadata.timecode = "10223300";
    if (type == TrackType::Video) {
        file.metadata.codec = "DNxHD 145";
        file.metadata.bit_rate = 145'000'000;
    } else {
        file.metadata.audio_bit_rate = 2'304'000;
    }
    file.track = TrackInfo{type, number, std::string(uuid)};
    return file;
}

std::vector<MxfFile> make_job(std::size_t count) {
    std::vector<MxfFile> files;
    files.reserve(count);
    for (std::size_t clip = 0; files.size() < count; ++clip) {
        files.push_back(make_file(clip, TrackType::Video, 1));
        for (std::uint8_t a = 1; a <= 2 && files.size() < count; ++a) files.push_back(make_file(clip, TrackType::Audio, a));
    }
    return files;
}

NamingConfig variables_config() {
    NamingConfig config;
    config.mode = vesk::NamingMode::Variables;
    config.pattern = "{prefix}_{date}_{camera}_{resolution}_{track}";
    return config;
}

std::vector<PlanItem> plan_groups(const std::vector<FileGroup>& groups, const NamingConfig& config) {
    std::vector<PlanItem> plan;
    auto engine = NamingEngine::create(config);
    for (const auto& group : groups) (void)append_group_plan(plan, group, *engine, std::nullopt, true);
    return plan;
}

std::vector<FileRecord> make_records(std::size_t count) {
    std::vector<MxfFile> files = make_job(count);
    return std::vector<FileRecord>(std::make_move_iterator(files.begin()), std::make_move_iterator(files.end()));
}

void set_counts(benchmark::State& state) {
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.SetComplexityN(state.range(0));
}

void BM_GroupFiles(benchmark::State& state) {
    const auto files = make_job(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(group_files(files, 100));
    set_counts(state);
}

// Grouping the records an analysis holds (no file is copied).
void BM_GroupRecords(benchmark::State& state) {
    const auto records = make_records(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(group_files(records, 100));
    set_counts(state);
}

// A name per file, each worked out from scratch.
void BM_GenerateFilenames(benchmark::State& state) {
    const auto groups = group_files(make_job(static_cast<std::size_t>(state.range(0))), 100);
    const auto engine = NamingEngine::create(variables_config());
    for (auto _ : state) {
        for (const auto& group : groups)
            for (const auto& file : group.files) benchmark::DoNotOptimize(engine->generate_filename(file, group.resolution));
    }
    set_counts(state);
}

// The same names, one namer per group.
void BM_GroupNamer(benchmark::State& state) {
    const auto groups = group_files(make_job(static_cast<std::size_t>(state.range(0))), 100);
    const auto engine = NamingEngine::create(variables_config());
    for (auto _ : state) {
        for (const auto& group : groups) {
            const GroupNamer namer = engine->group_namer(group.package_name, group.resolution);
            for (const auto& file : group.files) benchmark::DoNotOptimize(namer.name(file));
        }
    }
    set_counts(state);
}

void BM_BuildPlan(benchmark::State& state) {
    const auto groups = group_files(make_job(static_cast<std::size_t>(state.range(0))), 100);
    const auto config = variables_config();
    for (auto _ : state) benchmark::DoNotOptimize(plan_groups(groups, config));
    set_counts(state);
}

void BM_CheckConflicts(benchmark::State& state) {
    const auto plan = plan_groups(group_files(make_job(static_cast<std::size_t>(state.range(0))), 100),
                                  variables_config());
    for (auto _ : state) benchmark::DoNotOptimize(check_conflicts(plan));
    set_counts(state);
}

// A plan from an analysis's records: group them, the names, the plan, the check.
void all_four(benchmark::State& state, const NamingConfig& config) {
    const auto records = make_records(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        auto plan = plan_groups(group_files(records, 100), config);
        benchmark::DoNotOptimize(check_conflicts(plan));
    }
    set_counts(state);
}

void BM_All(benchmark::State& state) { all_four(state, variables_config()); }

// The same in package-name mode, the application's default.
void BM_AllPackageNameMode(benchmark::State& state) { all_four(state, NamingConfig{}); }

#define VESK_SIZES ->Arg(1'000)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN)
BENCHMARK(BM_GroupFiles) VESK_SIZES;
BENCHMARK(BM_GroupRecords) VESK_SIZES;
BENCHMARK(BM_GenerateFilenames) VESK_SIZES;
BENCHMARK(BM_GroupNamer) VESK_SIZES;
BENCHMARK(BM_BuildPlan) VESK_SIZES;
BENCHMARK(BM_CheckConflicts) VESK_SIZES;
BENCHMARK(BM_All) VESK_SIZES;
BENCHMARK(BM_AllPackageNameMode) VESK_SIZES;

}  // namespace

BENCHMARK_MAIN();
