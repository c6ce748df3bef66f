#pragma once
// Reading the headers of a list of files on a few threads at once, each outcome handed back on
// the calling thread in list order: what reading them one after the other gives, only sooner,
// and on a cold disk with several requests in flight per reader.
#include <cstddef>
#include <filesystem>
#include <functional>
#include <vector>

#include "core/mxf/mxf_file.h"
#include "core/result.h"

namespace vesk {

// What the paths are known to be.
enum class ListedPaths {
    // Regular files, as a folder walk has just listed them: opened without asking first.
    RegularFiles,
    // Anything a user named: only a path that is a regular file is opened ahead (opening a
    // device can have effects of its own); the rest get the general route's answer.
    Unchecked,
};

using HeaderDelivery = std::function<void(std::size_t index, Result<MxfFile>&& file)>;

// Calls deliver(k, outcome of extract_metadata_native(paths[k])) for k = 0, 1, 2, … on the
// calling thread, each as soon as it and every file before it are read, by `readers` threads
// (1: every file on the calling thread). paths[k] may be changed by the caller once k is
// delivered, never before.
void read_headers_in_order(const std::vector<std::filesystem::path>& paths, std::size_t readers, ListedPaths listed,
                           const HeaderDelivery& deliver);

}  // namespace vesk
