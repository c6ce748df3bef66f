// libFuzzer target: the stored naming convention. Any text must give an error or a convention,
// and a convention that was read must write and read back to itself.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "core/naming/name_convention.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    auto convention = vesk::NameConvention::from_json(text);
    if (!convention) return 0;
    std::string written = convention->to_json();
    auto again = vesk::NameConvention::from_json(written);
    if (!again || !(*again == *convention)) {
        std::fprintf(stderr, "convention does not read back: %s\n", written.c_str());
        std::abort();
    }
    return 0;
}
