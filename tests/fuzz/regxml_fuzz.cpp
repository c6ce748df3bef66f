// libFuzzer target: any bytes given to the MXF header reader must give an error or a
// well-formed, valid UTF-8 document, within the sanitizers' watch.
#include <pugixml.hpp>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/mxf/regxml/embedded_registers.h"
#include "core/mxf/regxml/dictionary.h"
#include "core/mxf/regxml/regxml_writer.h"

using namespace vesk::regxml;

namespace {

// Built on the first call and kept for the rest of the process, so later inputs pay only for the
// reading itself. If it cannot be built the run aborts, because no input could be judged without
// it.
const Dictionary& dictionary() {
    static auto d = build_dictionary(embedded_register(Register::Elements), embedded_register(Register::Groups),
                                     embedded_register(Register::Types));
    if (!d) {
        std::fprintf(stderr, "dictionary: %s\n", d.error().display().c_str());
        std::abort();
    }
    return **d;
}

bool valid_utf8(const std::string& s) {
    std::size_t i = 0;
    while (i < s.size()) {
        auto c = static_cast<unsigned char>(s[i]);
        // The high bits of the lead byte give the sequence length: 0xE2 >> 4 is 14, so three
        // bytes. A stray continuation byte such as 0x80 fits no pattern, gets 0 and is rejected
        // below.
        std::size_t len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        // Must come before the inner loop, which reads s[i + k] on the strength of this bound.
        if (len == 0 || i + len > s.size()) return false;
        for (std::size_t k = 1; k < len; ++k)
            if ((static_cast<unsigned char>(s[i + k]) & 0xc0) != 0x80) return false;
        i += len;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const Dictionary& d = dictionary();
    MemoryReader reader(std::string_view(reinterpret_cast<const char*>(data), size));
    std::string out;
    auto ok = write_regxml(reader, d, out);
    if (!ok) {
        if (ok.error().payload().empty() || !out.empty()) std::abort();  // a failure says why and writes nothing
        return 0;
    }
    if (!valid_utf8(out)) std::abort();
    pugi::xml_document doc;
    pugi::xml_parse_result r = doc.load_buffer(out.data(), out.size());
    // The bytes are already known to pass valid_utf8, so a failure here points at the markup.
    if (!r) {
        std::fprintf(stderr, "not well-formed: %s at %td\n", r.description(), r.offset);
        std::abort();
    }
    return 0;
}
