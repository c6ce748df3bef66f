#pragma once
// The ignore patterns of an ASC MHL history: names that a check of the folder passes over. They
// follow the gitignore rules in the usual subset: a pattern without '/' matches a file or
// folder of that name at any depth ("*.tmp", ".DS_Store"); a pattern with a '/' inside matches
// from the history's folder ("Clips/*.xml"); a trailing '/' matches folders only; '*', '?' and
// [...] are wildcards that do not cross '/'. Whatever lies in an ignored folder is ignored too.
#include <string>
#include <string_view>
#include <vector>

namespace vesk::offload {

// What every history Vesk writes ignores: what the ASC MHL tools leave out (".DS_Store", the
// ascmhl folder) and Vesk's own journal beside the media (rollback.vesk, older per-run files,
// its lock and the temporary files of its saves), so that a check of the folder by any tool
// sees only the media.
std::vector<std::string> default_ignore_patterns();

class IgnoreRules {
public:
    explicit IgnoreRules(std::vector<std::string> patterns);

    // Whether the path (relative, '/' between components) is ignored; `is_directory` says what
    // its last component is.
    bool ignores(std::string_view relative, bool is_directory) const;

private:
    struct Rule {
        std::string glob;
        bool anchored = false;
        bool directories_only = false;
    };
    std::vector<Rule> rules_;
};

}  // namespace vesk::offload
