#pragma once
// The optional user expression that picks naming variables out of a package name by named
// groups (camera, group, prefix, take, original_8). PCRE2 with UTF and Unicode properties.
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/result.h"

namespace vesk {

// The named groups the naming engine reads; a group is present only when it matched a
// non-empty text.
struct PackageRegexGroups {
    std::optional<std::string> camera;
    std::optional<std::string> group;
    std::optional<std::string> prefix;
    std::optional<std::string> take;
    std::optional<std::string> original_8;
};

class PackageRegex {
public:
    // Fails with the engine's message ("missing closing parenthesis at offset 4").
    static std::expected<PackageRegex, std::string> compile(std::string_view pattern);

    // The groups of the first match anywhere in subject, or nothing when it does not match.
    // Safe to call from several threads at once.
    std::optional<PackageRegexGroups> match(std::string_view subject) const;

private:
    struct Code;
    explicit PackageRegex(std::shared_ptr<const Code> code) : code_(std::move(code)) {}
    std::shared_ptr<const Code> code_;
};

}  // namespace vesk
