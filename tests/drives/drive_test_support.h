#pragma once
// Shared by the tests on real drives: vesk-cli run on the drive, its JSON, and the media a
// folder holds compared byte for byte with the copies kept on the local disk.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/support/test_support.h"

namespace vesk::test {

inline CommandResult cli(std::vector<std::string> args) {
    args.insert(args.begin(), cli_path().string());
    return run_command(args);
}

inline nlohmann::json parsed(const CommandResult& r) {
    try {
        return nlohmann::json::parse(r.out);
    } catch (const std::exception&) {
        ADD_FAILURE() << "not JSON: " << r.out << r.err;
        return nlohmann::json::object();
    }
}

inline std::vector<std::string> names_in(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::ranges::sort(names);
    return names;
}

inline std::vector<std::string> media_in(const std::filesystem::path& folder) {
    auto names = names_in(folder);
    std::erase_if(names, [](const std::string& n) { return !n.ends_with(".mxf"); });
    return names;
}

// Byte for byte, by a second opinion.
inline bool same_bytes(const std::filesystem::path& a, const std::filesystem::path& b) {
    return run_command({"cmp", "-s", a.string(), b.string()}).exit_status == 0;
}

// Every file of `expected` is in `folder` under the same name with the same bytes.
inline void expect_same_media(const std::filesystem::path& expected, const std::filesystem::path& folder) {
    ASSERT_EQ(media_in(folder), media_in(expected));
    for (const auto& name : media_in(expected))
        EXPECT_TRUE(same_bytes(expected / name, folder / name)) << name << " differs in " << folder;
}

}  // namespace vesk::test
