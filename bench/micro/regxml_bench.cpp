// The RegXML reader's costs: building the dictionary from the embedded registers, and reading
// it from the table the build made of them (once per process, part of every `vesk-cli inspect`),
// converting one file's header, interpreting the
// document, and the whole extraction of one file as `vesk-cli inspect` does it.
//
//   BUILD/bench/bench_regxml_bench [--benchmark_filter=…]
// The fixture file comes from VESK_FIXTURES_DIR (default: BUILD/fixtures, made by the build).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/mxf/parser.h"
#include "core/mxf/regxml/embedded_registers.h"
#include "core/mxf/regxml/dictionary.h"
#include "core/mxf/regxml/dictionary_table.h"
#include "core/mxf/regxml/labels_register.h"
#include "core/mxf/regxml/regxml_writer.h"

namespace {

using namespace vesk::regxml;

std::filesystem::path fixture(const char* folder, const char* prefix) {
    const char* env = std::getenv("VESK_FIXTURES_DIR");
    // The program lives in BUILD/bench/; the fixtures in BUILD/fixtures/.
    std::filesystem::path dir =
        env && *env ? env : std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path() / "fixtures";
    for (const auto& e : std::filesystem::directory_iterator(dir / folder))
        if (e.path().filename().string().starts_with(prefix)) return e.path();
    return {};
}

const Dictionary& shared_dictionary() {
    static auto d = build_dictionary(embedded_register(Register::Elements), embedded_register(Register::Groups),
                                     embedded_register(Register::Types));
    return **d;
}

void BM_BuildDictionary(benchmark::State& state) {
    for (auto _ : state) {
        auto d = build_dictionary(embedded_register(Register::Elements), embedded_register(Register::Groups),
                                  embedded_register(Register::Types));
        if (!d) state.SkipWithError(d.error().display().c_str());
        benchmark::DoNotOptimize(d);
    }
}
BENCHMARK(BM_BuildDictionary)->Unit(benchmark::kMillisecond);

void BM_BuildLabels(benchmark::State& state) {
    for (auto _ : state) {
        auto l = build_labels(embedded_register(Register::Labels));
        if (!l) state.SkipWithError(l.error().display().c_str());
        benchmark::DoNotOptimize(l);
    }
}
BENCHMARK(BM_BuildLabels)->Unit(benchmark::kMillisecond);

// What a process does at start instead of the two builds above: both halves from the table the
// build made of the registers.
void BM_ReadDictionaryTable(benchmark::State& state) {
    for (auto _ : state) {
        auto halves = read_dictionary_table(embedded_register_table());
        if (!halves) state.SkipWithError(halves.error().display().c_str());
        benchmark::DoNotOptimize(halves);
    }
}
BENCHMARK(BM_ReadDictionaryTable)->Unit(benchmark::kMillisecond);

// Open, read the header through the 8 KiB buffer, write the document: one file as extraction
// does it (page cache warm).
void BM_WriteRegxmlFile(benchmark::State& state, const char* folder, const char* prefix) {
    const Dictionary& d = shared_dictionary();
    auto path = fixture(folder, prefix);
    if (path.empty()) {
        state.SkipWithError("fixture missing: build the fixtures target or set VESK_FIXTURES_DIR");
        return;
    }
    std::size_t bytes = 0;
    for (auto _ : state) {
        int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        FdReader reader(fd);
        std::string out;
        auto ok = write_regxml(reader, d, out);
        ::close(fd);
        if (!ok) state.SkipWithError(ok.error().display().c_str());
        bytes = out.size();
        benchmark::DoNotOptimize(out);
    }
    state.counters["xml_bytes"] = static_cast<double>(bytes);
}
BENCHMARK_CAPTURE(BM_WriteRegxmlFile, video, "card", "A001C003_V01")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_WriteRegxmlFile, audio, "card", "A001C003_A01")->Unit(benchmark::kMicrosecond);

// The same from memory: the conversion alone, without system calls.
void BM_WriteRegxmlMemory(benchmark::State& state) {
    const Dictionary& d = shared_dictionary();
    auto path = fixture("card", "A001C003_V01");
    if (path.empty()) {
        state.SkipWithError("fixture missing");
        return;
    }
    std::ifstream in(path, std::ios::binary);
    std::string head(1 << 16, '\0');
    in.read(head.data(), static_cast<std::streamsize>(head.size()));
    head.resize(static_cast<std::size_t>(in.gcount()));
    for (auto _ : state) {
        MemoryReader reader(head);
        std::string out;
        auto ok = write_regxml(reader, d, out);
        if (!ok) state.SkipWithError(ok.error().display().c_str());
        benchmark::DoNotOptimize(out);
    }
}
BENCHMARK(BM_WriteRegxmlMemory)->Unit(benchmark::kMicrosecond);

// Interpreting one file's document (the writer's plain form, read without the XML library).
void BM_ParseRegxml(benchmark::State& state) {
    auto path = fixture("card", "A001C003_V01");
    if (path.empty()) {
        state.SkipWithError("fixture missing");
        return;
    }
    auto xml = vesk::header_regxml(path);
    if (!xml) {
        state.SkipWithError(xml.error().display().c_str());
        return;
    }
    for (auto _ : state) {
        auto metadata = vesk::parse_regxml(*xml, 1 << 20);
        if (!metadata) state.SkipWithError(metadata.error().display().c_str());
        benchmark::DoNotOptimize(metadata);
    }
}
BENCHMARK(BM_ParseRegxml)->Unit(benchmark::kMicrosecond);

// The whole extraction of one file: size, open, header, document, interpretation, track
// (the shared dictionary is built before the first iteration).
void BM_ExtractMetadata(benchmark::State& state, const char* folder, const char* prefix) {
    auto path = fixture(folder, prefix);
    if (path.empty()) {
        state.SkipWithError("fixture missing");
        return;
    }
    if (auto first = vesk::extract_metadata_native(path); !first) {
        state.SkipWithError(first.error().display().c_str());
        return;
    }
    for (auto _ : state) {
        auto file = vesk::extract_metadata_native(path);
        benchmark::DoNotOptimize(file);
    }
}
BENCHMARK_CAPTURE(BM_ExtractMetadata, video, "card", "A001C003_V01")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_ExtractMetadata, audio, "card", "A001C003_A01")->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
