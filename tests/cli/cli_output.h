#pragma once
// Shared by the vesk-cli tests: one JSON document per output line, and a file of the fixture card.
#include <filesystem>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/support/test_support.h"

namespace vesk::test {

inline std::vector<nlohmann::ordered_json> json_lines(const std::string& out) {
    std::vector<nlohmann::ordered_json> lines;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);) lines.push_back(nlohmann::ordered_json::parse(line));
    return lines;
}

// The fixture card's file whose name holds `track` ("_V01.", "_A02."); empty when none does.
inline std::filesystem::path card_file(std::string_view track) {
    for (const auto& entry : std::filesystem::directory_iterator(fixtures_dir() / "card"))
        if (entry.path().filename().string().find(track) != std::string::npos) return entry.path();
    return {};
}

}  // namespace vesk::test
