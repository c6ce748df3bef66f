#pragma once
// Helpers of the rollback tests: folder listings and hand-made plans on plain files.
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "core/naming/plan_item.h"
#include "tests/support/test_support.h"

namespace vesk::test {

// The names directly in a folder, sorted.
inline std::vector<std::string> names_in(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::ranges::sort(names);
    return names;
}

inline PlanItem plan_item(const std::filesystem::path& source, const std::filesystem::path& target) {
    MxfFile file;
    file.path = source;
    file.file_name = source.filename().string();
    return PlanItem{std::move(file), target};
}

}  // namespace vesk::test
