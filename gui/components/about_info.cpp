#include "gui/components/about_info.h"

#ifndef VESK_VERSION
#error "VESK_VERSION names the program's version; the build defines it"
#endif

namespace vesk::components {

std::string_view program_version() { return VESK_VERSION; }

std::string_view licence_text() {
    return "Copyright 2024–2026 Quorelworks. All rights reserved. Vesk may be used under the terms of the "
           "licence agreement with Quorelworks.";
}

std::span<const Credit> credits() {
    static constexpr Credit list[] = {
        {"Outfit", "the window's typeface, by the Outfit Project Authors", "SIL Open Font License 1.1"},
        {"Material Icons", "the icons, by Google", "SIL Open Font License 1.1 / Apache License 2.0"},
        {"idiomorph", "updates the window in place, by Big Sky Software", "0BSD"},
        {"SMPTE Metadata Registers", "the dictionary of the MXF header reader, by SMPTE", "SMPTE register terms"},
        {"nlohmann/json", "JSON, by Niels Lohmann", "MIT"},
        {"GTK and WebKitGTK", "the window and its web view", "LGPL 2.1 or later"},
        {"pugixml, PCRE2, SQLite, fmt, xxHash, OpenSSL", "XML, patterns, the project memory, text, hashes",
         "MIT, BSD, public domain, MIT, BSD, Apache 2.0"},
    };
    return list;
}

}  // namespace vesk::components
