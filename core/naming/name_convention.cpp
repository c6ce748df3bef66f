/*
 * Describes how a name splits at a delimiter into segments with roles, and reads names by that
 * description. A convention comes from a sample name with chosen roles or from stored JSON;
 * parse_with_convention then copies each piece into the field of its role. Creation from a sample
 * and parsing share one splitter, so they agree on what counts as a segment. Role names in JSON
 * and the role values are tied together by one table.
 */
#include "core/naming/name_convention.h"

#include <array>
#include <nlohmann/json.hpp>

#include "core/naming/unicode_text.h"

namespace vesk {

namespace {

// The order must match the values of SegmentRole: name() indexes this table, while from_name() and
// next() cast a position back to a role. The texts are also the stored form, so changing one makes
// conventions saved with it unreadable.
constexpr std::array<std::string_view, 8> kRoleNames = {
    "Project", "Series", "Date", "Camera", "Rx", "Timecode", "Take", "Ignore"};

// Plain ASCII tests, independent of the locale; the <cctype> functions are undefined for negative
// char values, which UTF-8 bytes can be.
bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
char to_upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// True for empty text as well, so tagged_number needs its minimum size to insist on a digit.
bool all_digits(std::string_view text) {
    for (char c : text)
        if (!is_digit(c)) return false;
    return true;
}

// U starts with `head` (compared in upper case), has at least `min_size` bytes, and the rest
// are ASCII digits.
bool tagged_number(std::string_view segment, std::string_view head, std::size_t min_size) {
    // `head` must be given in upper case, as only the segment is converted. "s01" fits head "S"; a
    // bare "S" is shorter than the minimum of 2 and does not.
    if (segment.size() < min_size || segment.size() < head.size()) return false;
    for (std::size_t i = 0; i < head.size(); ++i)
        if (to_upper(segment[i]) != head[i]) return false;
    return all_digits(segment.substr(head.size()));
}

// Asks only that lower-case h, m and s all occur, as in "10h20m30s"; their order and the digits
// are not looked at.
bool looks_like_hms(std::string_view segment) {
    return segment.find('h') != segment.npos && segment.find('m') != segment.npos &&
           segment.find('s') != segment.npos;
}

std::string delimiter_text(char32_t delimiter) {
    std::string text;
    append_utf8(text, delimiter);
    return text;
}

// Calls visit(segment) for every piece of name split at delimiter, empty pieces included.
template <typename Visit>
void for_each_segment(std::string_view name, std::string_view delimiter, Visit&& visit) {
    // "A__B" split at "_" gives "A", "" and "B", and an empty name gives one empty piece. The
    // delimiter must not be empty, or the position would never advance.
    std::size_t pos = 0;
    while (true) {
        const std::size_t end = name.find(delimiter, pos);
        if (end == std::string_view::npos) {
            visit(name.substr(pos));
            return;
        }
        visit(name.substr(pos, end - pos));
        pos = end + delimiter.size();
    }
}

std::size_t count_segments(std::string_view name, std::string_view delimiter) {
    std::size_t count = 0;
    for_each_segment(name, delimiter, [&](std::string_view) { ++count; });
    return count;
}

// ---- reading the stored form ----

std::string role_list() {
    std::string list;
    for (auto name : kRoleNames) {
        if (!list.empty()) list += ", ";
        list += '`';
        list += name;
        list += '`';
    }
    return list;
}

Result<SegmentRole> role_from_json(const nlohmann::json& value) {
    std::string name;
    if (value.is_string()) {
        name = value.get<std::string>();
    } else if (value.is_object() && value.size() == 1 && value.begin().value().is_null()) {
        // The externally tagged form of a unit variant: {"Camera":null}.
        name = value.begin().key();
    } else {
        return fail(Error::json("invalid type: " + std::string(value.type_name()) +
                                ", expected a segment role"));
    }
    // The match is exact, letter case included: "camera" is refused.
    if (auto role = SegmentRole::from_name(name)) return *role;
    return fail(Error::json("unknown variant `" + name + "`, expected one of " + role_list()));
}

Result<char32_t> delimiter_from_json(const nlohmann::json& value) {
    if (!value.is_string())
        return fail(Error::json("invalid type: " + std::string(value.type_name()) +
                                ", expected a character"));
    const auto& text = value.get_ref<const std::string&>();
    std::size_t pos = 0;
    std::optional<char32_t> c;
    if (!text.empty()) c = decode_utf8(text, pos);
    // Decoding moves `pos` past one character, so the text is accepted only if that was all of it.
    // "_" passes; "--" stops at 1 of 2 bytes and is refused, as is an empty string.
    if (!c || pos != text.size())
        return fail(Error::json("invalid value: string " + nlohmann::json(text).dump() +
                                ", expected a character"));
    return *c;
}

Result<NameConvention> convention_from_parts(const nlohmann::json& delimiter,
                                             const nlohmann::json& segments) {
    NameConvention convention;
    convention.delimiter = VESK_TRY(delimiter_from_json(delimiter));
    if (!segments.is_array())
        return fail(Error::json("invalid type: " + std::string(segments.type_name()) +
                                ", expected a sequence"));
    // The first bad role ends the reading. An empty list is accepted, but such a convention fits
    // no name, since splitting gives at least one piece.
    for (const auto& item : segments) convention.segments.push_back(VESK_TRY(role_from_json(item)));
    return convention;
}

}  // namespace

// ---- SegmentRole ----

SegmentRole SegmentRole::guess(std::string_view segment, std::size_t position) {
    // Tagged forms are tested before the position, so "C01" is a camera even as the first segment.
    if (tagged_number(segment, "S", 2)) return Series;
    if (tagged_number(segment, "RX", 3) || tagged_number(segment, "EP", 3)) return Rx;
    if (tagged_number(segment, "C", 2)) return Camera;
    // Must come before the digit test below, which the letters in "10h20m30s" would fail.
    if (looks_like_hms(segment)) return Timecode;

    bool has_digit = false, only_time_chars = true, has_separator = false;
    for (char c : segment) {
        if (is_digit(c)) has_digit = true;
        else if (c == ':' || c == '.') has_separator = true;
        else only_time_chars = false;
    }
    // "20240314" is a date, "10:20:30" a timecode. Separators without a digit are neither and fall
    // through.
    if (has_digit && only_time_chars) return has_separator ? Timecode : Date;

    // What is left is told by place and length: the first segment is the project, a later "A" or
    // "BC" a camera, and "Day" or "A1" is ignored.
    if (position == 0) return Project;
    bool short_word = segment.size() <= 2;
    for (char c : segment)
        if (!is_letter(c)) short_word = false;
    return short_word ? Camera : Ignore;
}

SegmentRole SegmentRole::next(SegmentRole role) {
    // Steps through the roles in table order and wraps round: Ignore is 7, and (7 + 1) % 8 leads
    // back to Project.
    return static_cast<Value>((static_cast<int>(role.value_) + 1) % kRoleNames.size());
}

std::string_view SegmentRole::name() const { return kRoleNames[value_]; }

std::optional<SegmentRole> SegmentRole::from_name(std::string_view name) {
    for (std::size_t i = 0; i < kRoleNames.size(); ++i)
        if (kRoleNames[i] == name) return SegmentRole(static_cast<Value>(i));
    return std::nullopt;
}

// ---- NameConvention ----

std::optional<NameConvention> NameConvention::from_sample(std::string_view sample,
                                                          std::vector<SegmentRole> segments) {
    const auto delimiter = detect_delimiter(sample);
    if (!delimiter) return std::nullopt;
    // One role is needed for each piece of the sample. "A_B_C" with two roles gives no convention,
    // as the pairing would be unclear.
    if (count_segments(sample, std::string_view(&*delimiter, 1)) != segments.size())
        return std::nullopt;
    return NameConvention{static_cast<char32_t>(*delimiter), std::move(segments)};
}

std::string NameConvention::to_json() const {
    nlohmann::ordered_json roles = nlohmann::ordered_json::array();
    for (auto role : segments) roles.push_back(std::string(role.name()));
    nlohmann::ordered_json object;
    object["delimiter"] = delimiter_text(delimiter);
    object["segments"] = std::move(roles);
    // Writes a single line with non-ASCII characters left as they are. Invalid UTF-8 is written as
    // the replacement character, where the default handler would throw.
    return object.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

Result<NameConvention> NameConvention::from_json(std::string_view text) {
    nlohmann::json value;
    try {
        value = nlohmann::json::parse(text);
    } catch (const nlohmann::json::exception& e) {
        // The parser throws on malformed text; it is caught here so that callers only have to deal
        // with a Result.
        return fail(Error::json(e.what()));
    }
    // The two parts may also stand by position, as in ["_", ["Project", "Date"]].
    if (value.is_array()) {
        if (value.size() != 2)
            return fail(Error::json("invalid length " + std::to_string(value.size()) +
                                    ", expected an array of 2 elements"));
        return convention_from_parts(value[0], value[1]);
    }
    if (!value.is_object())
        return fail(Error::json("invalid type: " + std::string(value.type_name()) +
                                ", expected a naming convention"));
    // Checked first because operator[] on a non-const object adds a null for an absent key, which
    // would then be reported as a wrong type. Other keys are ignored.
    for (const char* key : {"delimiter", "segments"})
        if (!value.contains(key)) return fail(Error::json(std::string("missing field `") + key + "`"));
    return convention_from_parts(value["delimiter"], value["segments"]);
}

// ---- free functions ----

std::optional<char> detect_delimiter(std::string_view name) {
    std::size_t dashes = 0, underscores = 0;
    for (char c : name) {
        if (c == '-') ++dashes;
        else if (c == '_') ++underscores;
    }
    if (dashes == 0 && underscores == 0) return std::nullopt;
    // A tie goes to the underscore: "A_B-C" has one of each and splits into "A" and "B-C".
    return dashes > underscores ? '-' : '_';
}

std::optional<ConventionComponents> parse_with_convention(std::string_view name,
                                                          const NameConvention& convention) {
    const std::string delimiter = delimiter_text(convention.delimiter);
    std::vector<std::string_view> pieces;
    pieces.reserve(convention.segments.size());
    for_each_segment(name, delimiter, [&](std::string_view piece) { pieces.push_back(piece); });
    // The number of pieces must fit exactly; a name with one delimiter more or less is not parsed
    // in part.
    if (pieces.size() != convention.segments.size()) return std::nullopt;

    ConventionComponents components;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        // Stays null for Ignore, whose piece is dropped.
        std::optional<std::string>* field = nullptr;
        switch (convention.segments[i]) {
            case SegmentRole::Project: field = &components.project; break;
            case SegmentRole::Series: field = &components.series; break;
            case SegmentRole::Date: field = &components.date; break;
            case SegmentRole::Camera: field = &components.camera; break;
            case SegmentRole::Rx: field = &components.rx; break;
            case SegmentRole::Timecode: field = &components.timecode; break;
            case SegmentRole::Take: field = &components.take; break;
            case SegmentRole::Ignore: break;
        }
        // Copied, because the pieces are views into `name`. If a role occurs twice, the later
        // piece replaces the earlier; an empty piece sets an empty text, which differs from a role
        // that is absent.
        if (field) *field = std::string(pieces[i]);
    }
    return components;
}

}  // namespace vesk
