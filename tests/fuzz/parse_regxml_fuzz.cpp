// libFuzzer target: any text given to the RegXML interpretation must give an error or a
// metadata record, within the sanitizers' watch. The first eight bytes are the file size the
// bit-rate estimate works from, so sizes near the edges (0, huge) are explored too.
#include <cstdint>
#include <cstring>
#include <string_view>

#include "core/mxf/parser.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::uint64_t file_size = 0;
    if (size >= sizeof file_size) {
        std::memcpy(&file_size, data, sizeof file_size);
        data += sizeof file_size;
        size -= sizeof file_size;
    }
    auto metadata = vesk::parse_regxml(std::string_view(reinterpret_cast<const char*>(data), size), file_size);
    (void)metadata;
    return 0;
}
