/*
 * Wraps PCRE2 for package names: compile turns a pattern into shared, read-only code, and match
 * runs it over a name and copies the named groups out. Compile errors come back as text, while a
 * failed match is simply nothing.
 */
#include "core/naming/package_regex.h"

// Must precede pcre2.h, which uses it to map the generic pcre2_ names to the 8-bit functions.
#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

namespace vesk {

struct PackageRegex::Code {
    pcre2_code* code = nullptr;
    // Runs when the last PackageRegex copy sharing the code goes; a null code is allowed.
    ~Code() { pcre2_code_free(code); }
};

namespace {

std::string error_message(int code) {
    PCRE2_UCHAR buffer[256];
    const int length = pcre2_get_error_message(code, buffer, sizeof buffer);
    // A negative length means an unknown code or a message too long for the buffer.
    if (length < 0) return "error " + std::to_string(code);
    return std::string(reinterpret_cast<const char*>(buffer), static_cast<std::size_t>(length));
}

std::optional<std::string> named_group(pcre2_match_data* data, const char* name) {
    PCRE2_UCHAR* text = nullptr;
    PCRE2_SIZE length = 0;
    // Fails for a name the expression does not define and for a group that did not take part.
    if (pcre2_substring_get_byname(data, reinterpret_cast<PCRE2_SPTR>(name), &text, &length) != 0)
        return std::nullopt;
    std::optional<std::string> value;
    // A group that matched empty text stays nothing, like one that took no part. The text is
    // copied because PCRE2's buffer is freed next.
    if (length > 0) value.emplace(reinterpret_cast<const char*>(text), length);
    pcre2_substring_free(text);
    return value;
}

}  // namespace

std::expected<PackageRegex, std::string> PackageRegex::compile(std::string_view pattern) {
    int error = 0;
    PCRE2_SIZE offset = 0;
    // Package names are UTF-8 but come from files; MATCH_INVALID_UTF lets a malformed name
    // simply not match instead of failing the match.
    pcre2_code* code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(),
                                     PCRE2_UTF | PCRE2_UCP | PCRE2_MATCH_INVALID_UTF, &error,
                                     &offset, nullptr);
    if (!code)
        return std::unexpected(error_message(error) + " at offset " + std::to_string(offset));
    auto owned = std::make_shared<Code>();
    owned->code = code;
    return PackageRegex(std::move(owned));
}

std::optional<PackageRegexGroups> PackageRegex::match(std::string_view subject) const {
    // Match data is created per call, so concurrent matches share only the read-only code. Sizing
    // it from the pattern leaves room for every group.
    std::unique_ptr<pcre2_match_data, decltype(&pcre2_match_data_free)> data(
        pcre2_match_data_create_from_pattern(code_->code, nullptr), &pcre2_match_data_free);
    if (!data) return std::nullopt;
    const int rc = pcre2_match(code_->code, reinterpret_cast<PCRE2_SPTR>(subject.data()),
                               subject.size(), 0, 0, data.get(), nullptr);
    // Negative covers both no match and a matching error, such as a exceeded backtracking limit.
    if (rc < 0) return std::nullopt;
    PackageRegexGroups groups;
    groups.camera = named_group(data.get(), "camera");
    groups.group = named_group(data.get(), "group");
    groups.prefix = named_group(data.get(), "prefix");
    groups.take = named_group(data.get(), "take");
    groups.original_8 = named_group(data.get(), "original_8");
    return groups;
}

}  // namespace vesk
