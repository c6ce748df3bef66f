/*
 * Translates hash formats to and from their manifest names and reads a comma-separated list of
 * them. Name lookup compares against what the switch returns, so that switch is the single table
 * of spellings, and the list parser passes its formats on to be sorted and made distinct.
 */
#include "core/offload/hash_format.h"

#include <algorithm>

namespace vesk::offload {

std::string_view hash_format_name(HashFormat format) {
    switch (format) {
        case HashFormat::c4: return "c4";
        case HashFormat::md5: return "md5";
        case HashFormat::sha1: return "sha1";
        case HashFormat::xxh128: return "xxh128";
        case HashFormat::xxh3: return "xxh3";
        case HashFormat::xxh64: return "xxh64";
    }
    return "";
}

std::optional<HashFormat> parse_hash_format(std::string_view name) {
    for (HashFormat format : all_hash_formats)
        if (hash_format_name(format) == name) return format;
    return std::nullopt;
}

HashFormats normalized(HashFormats formats) {
    // Sorting must come first because unique drops only adjacent repeats: {xxh64, md5, xxh64}
    // becomes {md5, xxh64}.
    std::ranges::sort(formats);
    const auto [first, last] = std::ranges::unique(formats);
    formats.erase(first, last);
    return formats;
}

Result<HashFormats> parse_hash_formats(std::string_view list) {
    auto refuse = [](std::string why) {
        return fail(Error::invalid_setting(std::move(why) + " (hash formats: c4, md5, sha1, xxh128, xxh3, xxh64)"));
    };
    const std::string_view whole = list;
    HashFormats formats;
    while (true) {
        const std::size_t comma = list.find(',');
        const std::string_view name = list.substr(0, comma);
        // An empty list, "md5,,c4" and "md5," all stop here, since the piece after a last comma is
        // empty.
        if (name.empty()) return refuse("empty hash format in \"" + std::string(whole) + "\"");
        const auto format = parse_hash_format(name);
        if (!format) return refuse("unknown hash format \"" + std::string(name) + "\"");
        formats.push_back(*format);
        if (comma == std::string_view::npos) break;
        list.remove_prefix(comma + 1);
    }
    return normalized(std::move(formats));
}

}  // namespace vesk::offload
