// Build step: reads the SMPTE Elements, Groups, Types and Labels registers and writes the
// dictionary table the program reads at start (core/mxf/regxml/dictionary_table.h).
//   register-table ELEMENTS.xml GROUPS.xml TYPES.xml LABELS.xml OUT
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "core/mxf/regxml/dictionary.h"
#include "core/mxf/regxml/dictionary_table.h"
#include "core/mxf/regxml/labels_register.h"

namespace {

bool read_whole(const char* path, std::string& into) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    into.assign(std::istreambuf_iterator<char>(in), {});
    return !in.bad();
}

int fail(const std::string& message) {
    std::fprintf(stderr, "register-table: %s\n", message.c_str());
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 6) return fail("usage: register-table ELEMENTS GROUPS TYPES LABELS OUT");
    std::string registers[4];
    for (int i = 0; i < 4; ++i)
        if (!read_whole(argv[1 + i], registers[i])) return fail(std::string("cannot read ") + argv[1 + i]);
    auto dictionary = vesk::regxml::build_dictionary(registers[0], registers[1], registers[2]);
    if (!dictionary) return fail("loading SMPTE registers: " + dictionary.error().display());
    auto labels = vesk::regxml::build_labels(registers[3]);
    if (!labels) return fail("loading SMPTE labels: " + labels.error().display());
    const std::string table = vesk::regxml::write_dictionary_table(**dictionary, **labels);
    // Written beside the target and renamed over it, so that an interrupted build leaves no
    // half table behind for the next one to take as done.
    const std::string out = argv[5], partial = out + ".partial";
    {
        std::ofstream file(partial, std::ios::binary | std::ios::trunc);
        file.write(table.data(), static_cast<std::streamsize>(table.size()));
        if (!file.flush()) return fail("cannot write " + partial);
    }
    if (std::rename(partial.c_str(), out.c_str()) != 0) return fail("cannot write " + out);
    return 0;
}
