// libFuzzer target: the rollback file reader. Any text read as a history (or as a run in the
// older per-run layout) must give an error or a record; a record that was read must write back
// and read again to the same record, or undo would work from something other than what the
// file says.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "core/rollback/history_json.h"
#include "core/rollback/json_reader.h"

using namespace vesk::rollback;

namespace {

template <class Record, class Write, class Read>
void round_trip(const Record& record, Write write, Read read) {
    auto text = write(record);
    if (!text) {
        std::fprintf(stderr, "read but not written back: %s\n", text.error().display().c_str());
        std::abort();
    }
    auto again = read(*text);
    if (!again) {
        std::fprintf(stderr, "written but not read back: %s\n", again.error().display().c_str());
        std::abort();
    }
    if (!(*again == record)) {
        std::fprintf(stderr, "read back differently\n");
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    (void)vesk::read_json(text);
    if (auto history = history_from_json(text))
        round_trip(*history, history_to_json, history_from_json);
    if (auto run = run_from_json(text)) round_trip(*run, run_to_json, run_from_json);
    return 0;
}
