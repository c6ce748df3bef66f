/*
 * Holds the default ignore patterns and matches relative paths against a pattern list. The
 * constructor turns each pattern's slashes into two flags and a bare glob; matching then walks
 * down the path and stops at the first rule that hits any leading part.
 */
#include "core/offload/ignore_rules.h"

#include <fnmatch.h>

namespace vesk::offload {

std::vector<std::string> default_ignore_patterns() {
    return {".DS_Store",          "ascmhl",
            "ascmhl/",            "rollback.vesk",
            "rollback-*.vesk",    ".rollback.vesk.lock",
            ".rollback.vesk.tmp-*", ".rollback.vesk.reserved-*"};
}

IgnoreRules::IgnoreRules(std::vector<std::string> patterns) {
    for (std::string& pattern : patterns) {
        Rule rule;
        if (pattern.ends_with('/')) {
            rule.directories_only = true;
            pattern.pop_back();
        }
        // The trailing '/' is already gone, so "ascmhl/" still matches at any depth, while
        // "/Clips" becomes "Clips" tied to the history's folder.
        if (pattern.find('/') != std::string::npos) {
            rule.anchored = true;
            if (pattern.starts_with('/')) pattern.erase(0, 1);
        }
        if (pattern.empty() || pattern.starts_with('#')) continue;
        rule.glob = std::move(pattern);
        rules_.push_back(std::move(rule));
    }
}

bool IgnoreRules::ignores(std::string_view relative, bool is_directory) const {
    // Each leading part of the path in turn: "a", "a/b", "a/b/c"; all but the last are folders.
    std::size_t start = 0;
    while (start <= relative.size()) {
        const std::size_t slash = relative.find('/', start);
        const bool last = slash == std::string_view::npos;
        const std::string prefix(relative.substr(0, last ? relative.size() : slash));
        const std::string name(relative.substr(start, last ? std::string_view::npos : slash - start));
        const bool folder = !last || is_directory;
        for (const Rule& rule : rules_) {
            if (rule.directories_only && !folder) continue;
            // An anchored glob sees the whole prefix and needs FNM_PATHNAME to keep '*' within one
            // component; a single name holds no '/'.
            const bool hit = rule.anchored ? ::fnmatch(rule.glob.c_str(), prefix.c_str(), FNM_PATHNAME) == 0
                                           : ::fnmatch(rule.glob.c_str(), name.c_str(), 0) == 0;
            if (hit) return true;
        }
        if (last) break;
        start = slash + 1;
    }
    return false;
}

}  // namespace vesk::offload
