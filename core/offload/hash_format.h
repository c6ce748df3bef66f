#pragma once
// The hash formats an offload can record, named as ASC MHL names them. The enumerators are in
// the order a manifest lists a file's hashes (the names' byte order), so a sorted list of
// formats is also the order they are written in.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"

namespace vesk::offload {

enum class HashFormat { c4, md5, sha1, xxh128, xxh3, xxh64 };

inline constexpr HashFormat all_hash_formats[] = {HashFormat::c4,     HashFormat::md5,  HashFormat::sha1,
                                                  HashFormat::xxh128, HashFormat::xxh3, HashFormat::xxh64};

// What the field exchanges when nothing else is asked for.
inline constexpr HashFormat default_hash_format = HashFormat::xxh64;

// Distinct formats in manifest order.
using HashFormats = std::vector<HashFormat>;

// "c4", "md5", "sha1", "xxh128", "xxh3", "xxh64".
std::string_view hash_format_name(HashFormat format);

// The format of a name as above (exact, lower case); nullopt for any other text ("xxh32", "MD5").
std::optional<HashFormat> parse_hash_format(std::string_view name);

// A comma-separated list such as "xxh64,md5": the distinct formats in manifest order. An empty
// list or an unknown name is refused with a text that lists the formats there are.
Result<HashFormats> parse_hash_formats(std::string_view list);

// The formats sorted into manifest order without repeats.
HashFormats normalized(HashFormats formats);

}  // namespace vesk::offload
