#include "core/mxf/track.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <algorithm>
#include <array>
#include <memory>
#include <optional>
#include <string>

namespace vesk {

namespace {

std::string pcre2_message(int code) {
    PCRE2_UCHAR buffer[256];
    if (pcre2_get_error_message(code, buffer, sizeof buffer) < 0) return "error " + std::to_string(code);
    return reinterpret_cast<const char*>(buffer);
}

// A pattern compiled once per process. Compiled code is read-only and may be shared between
// threads; each match gets its own match data.
class Pattern {
public:
    explicit Pattern(const char* source) {
        int code = 0;
        PCRE2_SIZE offset = 0;
        code_ = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(source), PCRE2_ZERO_TERMINATED,
                              PCRE2_UTF | PCRE2_UCP, &code, &offset, nullptr);
        if (!code_) error_ = pcre2_message(code);
        // Machine code where the library has it (the same matches, a few times faster); the
        // interpreter otherwise.
        else pcre2_jit_compile(code_, PCRE2_JIT_COMPLETE);
    }
    ~Pattern() { pcre2_code_free(code_); }
    Pattern(const Pattern&) = delete;
    Pattern& operator=(const Pattern&) = delete;

    // The leftmost match at or after byte `from` (a character boundary): where it starts and
    // its capture groups (group 0 first; the patterns here have at most two more). Nothing
    // when there is none.
    struct Match {
        std::size_t start = 0;
        std::array<std::string_view, 3> groups{};
    };
    Result<std::optional<Match>> search(std::string_view subject, std::size_t from = 0) const {
        if (!code_) return fail(Error::metadata_parse("Regex error: " + error_));
        pcre2_match_data* data = match_data();
        if (!data) return fail(Error::metadata_parse("Regex error: out of memory"));
        const int rc = pcre2_match(code_, reinterpret_cast<PCRE2_SPTR>(subject.data()), subject.size(), from, 0,
                                   data, nullptr);
        if (rc == PCRE2_ERROR_NOMATCH) return std::nullopt;
        // Names reach us as UTF-8 (extraction checks that); anything else is the engine's word.
        if (rc < 0) return fail(Error::metadata_parse("Regex error: " + pcre2_message(rc)));
        const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(data);
        Match match{ovector[0], {}};
        for (int g = 0; g < rc && g < 3; ++g)
            match.groups[static_cast<std::size_t>(g)] =
                subject.substr(ovector[2 * g], ovector[2 * g + 1] - ovector[2 * g]);
        return match;
    }

private:
    pcre2_code* code_ = nullptr;
    std::string error_;

    // One match block per thread, reused by every search (room for more groups than any
    // pattern here has).
    static pcre2_match_data* match_data() {
        thread_local std::unique_ptr<pcre2_match_data, decltype(&pcre2_match_data_free)> data(
            pcre2_match_data_create(8, nullptr), &pcre2_match_data_free);
        return data.get();
    }
};

// The last "V" or "A" and two digits of the subject: the greedy run in front makes the engine
// try the token at the last place first and work back.
const Pattern& last_track_pattern() {
    static const Pattern pattern(R"((?s)^.*([VA])(\d{2}))");
    return pattern;
}

const Pattern& uuid_pattern() {
    static const Pattern pattern(R"(([0-9A-Fa-f]{8,11})\.mxf$)");
    return pattern;
}

// The identifier block an editing system ends its media names with when it transcodes,
// consolidates or imports: "A001C003_240314_R1ABV01.DF338FB9_1F15001F15094V.mxf". Its first
// group of eight digits is the file's identifier; the hexadecimal run after the underscore may
// end in the track letter. Any case of hex digits; ".mxf" as written.
const Pattern& editing_block_pattern() {
    static const Pattern pattern(R"(\.([0-9A-Fa-f]{8})_[0-9A-Fa-f]+[VA]?\.mxf$)");
    return pattern;
}

// Where a match of the identifier pattern can begin at the earliest: eleven digits, ".mxf" and
// the line feed that "$" lets pass, before the end; moved on to the next character boundary.
std::size_t identifier_search_start(std::string_view name) {
    std::size_t from = name.size() > 16 ? name.size() - 16 : 0;
    while (from < name.size() && (static_cast<unsigned char>(name[from]) & 0xc0) == 0x80) ++from;
    return from;
}

// Two characters that the pattern took for decimal digits; only ASCII digits make a number.
Result<std::uint8_t> parse_track_number(std::string_view digits) {
    unsigned value = 0;
    for (char c : digits) {
        if (c < '0' || c > '9')
            return fail(Error::metadata_parse("Invalid track number: invalid digit found in string"));
        value = value * 10 + static_cast<unsigned>(c - '0');
    }
    return static_cast<std::uint8_t>(value);
}

// Where the track token must end and which identifier the name carries: before an editing
// system's identifier block its track ends right at the block's dot and no token inside the
// block counts; otherwise a token must begin before the trailing identifier (a letter-and-digits
// run inside "5A12BC3D" is no track), so it may reach at most two digits into it.
struct NameLayout {
    std::size_t token_end = 0;
    std::optional<std::string_view> uuid;
};

Result<NameLayout> name_layout(std::string_view file_name) {
    if (auto block = VESK_TRY(editing_block_pattern().search(file_name)))
        return NameLayout{block->start, block->groups[1]};
    auto uuid = VESK_TRY(uuid_pattern().search(file_name, identifier_search_start(file_name)));
    if (!uuid) return NameLayout{file_name.size(), std::nullopt};
    return NameLayout{std::min(file_name.size(), uuid->start + 2), uuid->groups[1]};
}

}  // namespace

Result<TrackInfo> parse_track_from_filename(std::string_view file_name) {
    const NameLayout layout = VESK_TRY(name_layout(file_name));
    auto track = VESK_TRY(last_track_pattern().search(file_name.substr(0, layout.token_end)));
    if (!track)
        return fail(Error::metadata_parse("Cannot parse track info from filename: " + std::string(file_name)));
    const std::string_view letter = track->groups[1];
    TrackInfo info;
    if (letter == "V")
        info.track_type = TrackType::Video;
    else if (letter == "A")
        info.track_type = TrackType::Audio;
    else
        return fail(Error::metadata_parse("Invalid track type"));
    info.track_number = VESK_TRY(parse_track_number(track->groups[2]));
    if (layout.uuid) info.uuid = std::string(*layout.uuid);
    return info;
}

}  // namespace vesk
