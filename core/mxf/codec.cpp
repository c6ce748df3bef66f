#include "core/mxf/codec.h"

#include "core/mxf/dnxhd_class.h"

#include <array>
#include <utility>
#include <vector>

namespace vesk {

namespace {

constexpr std::string_view ul_prefix = "urn:smpte:ul:";

// The views point into the caller's text, which must outlive them. An empty text gives one empty
// group, and a trailing dot adds an empty group at the end.
std::vector<std::string_view> split_dots(std::string_view text) {
    std::vector<std::string_view> groups;
    for (;;) {
        const auto dot = text.find('.');
        groups.push_back(text.substr(0, dot));
        if (dot == std::string_view::npos) return groups;
        text.remove_prefix(dot + 1);
    }
}

// A label without a dot comes back whole, prefix included, so the profile helpers check the length
// or the start of what they get. The label in codec.h's example gives "71010000".
std::string_view last_group(std::string_view label) {
    const auto dot = label.rfind('.');
    return dot == std::string_view::npos ? label : label.substr(dot + 1);
}

// Compression families under the picture coding node 04010202, keyed on how the fourth group of
// the label starts. Rows are tried in order.
std::optional<std::string_view> compressed_family(std::string_view group) {
    if (group.starts_with("71")) {
        const std::string_view code = group.substr(2, 2);
        // This compares text, not numbers, which works because both sides have two characters;
        // codec_family passes groups of at least four. "71010000" has the code "01" and gives
        // DNxHD. "0a" also lies inside the range.
        if (code >= "01" && code <= "13") return "DNxHD";
        static constexpr std::array<std::string_view, 9> hr{"16", "18", "19", "1a", "24",
                                                            "25", "26", "27", "28"};
        for (auto c : hr)
            if (code == c) return "DNxHR";
        return "DNx";
    }
    // No start here is a prefix of another, so at present one row at most can match. A shorter
    // start added above a longer one, such as "03" above "0306", would hide it.
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 16> rows{{
        {"013", "AVC"},        {"014", "HEVC"},      {"0110", "MPEG-1"},   {"010", "MPEG-2"},
        {"0120", "MPEG-4"},    {"02", "DV"},         {"0301", "JPEG 2000"}, {"0302", "TIFF/EP"},
        {"0303", "VC-2"},      {"0304", "ACES"},     {"0305", "VC-5"},     {"0306", "ProRes"},
        {"0307", "DNx Uncompressed"}, {"0308", "JPEG XS"}, {"0309", "FFV1"}, {"72", "VC-1"},
    }};
    for (const auto& [start, family] : rows)
        if (group.starts_with(start)) return family;
    return std::nullopt;
}

std::string upper_ascii(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return out;
}

// Register symbols do not follow one scheme ("SMPTEVC3ID1235", "ProResPictureCoding422HQ",
// "MPEG4VisualSimpleProfileLevel3"), so the fallback looks for the family's usual names.
std::string family_from_symbol(std::string_view symbol, std::string_view coding_label) {
    // The first needle found wins, so "DNXHR" and "DNXHD" must stay ahead of "DNX", which is
    // contained in both. Needles must be upper case because they are sought in the upper-cased
    // symbol.
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 15> needles{{
        {"DNXHR", "DNxHR"},   {"DNXHD", "DNxHD"},     {"VC-3", "DNx"},      {"DNX", "DNx"},
        {"AVC", "AVC"},       {"H.264", "AVC"},       {"HEVC", "HEVC"},     {"H.265", "HEVC"},
        {"PRORES", "ProRes"}, {"MPEG-2", "MPEG-2"},   {"MPEG-4", "MPEG-4"}, {"JPEG 2000", "JPEG 2000"},
        {"VC-2", "VC-2"},     {"VC-1", "VC-1"},       {"UNCOMPRESSED", "Uncompressed"},
    }};
    // Symbols are ASCII; for these needles ASCII case mapping is the whole Unicode mapping.
    const std::string upper = upper_ascii(symbol);
    for (const auto& [needle, family] : needles)
        if (upper.find(needle) != std::string::npos) return std::string(family);
    if (!symbol.empty()) return std::string(symbol);
    return std::string(coding_label);
}

// A compression id the class table does not name, or a rate it has no class at: the class
// whose 1080p29.97 bit rate this file's rate comes to when scaled to that raster and rate.
std::string dnxhd_profile_by_bit_rate(std::optional<std::uint64_t> bit_rate, const std::optional<PictureInfo>& picture) {
    if (!bit_rate) return "DNxHD";
    double rate = 29.97;
    if (picture && picture->sample_rate && *picture->sample_rate > 0) rate = *picture->sample_rate;
    double pixels = 2073600.0;
    // The product in 64 bits: a 32-bit product could wrap and pick an arbitrary class.
    if (picture && picture->width && picture->height && *picture->width != 0 && *picture->height != 0)
        pixels = static_cast<double>(static_cast<std::uint64_t>(*picture->width) * *picture->height);
    // Avid names DNxHD classes by their 1080p29.97 bit rate; scale this file's rate to that.
    const double n = (static_cast<double>(*bit_rate) / 1'000'000.0) * (29.97 / rate) * (2073600.0 / pixels);
    const char* klass = nullptr;
    if (n >= 28 && n < 65)
        klass = "36";
    else if (n >= 100 && n < 165)
        klass = "145";
    else if (n >= 165 && n < 290)
        klass = "220";
    else if (n >= 380 && n < 500)
        return "DNxHD 444";
    if (!klass) return "DNxHD";
    const bool ten_bit = picture && picture->component_depth && *picture->component_depth >= 10;
    return std::string("DNxHD ") + klass + (ten_bit ? "x" : "");
}

// Editing systems name a class by the compression id at the file's edit rate.
std::string dnxhd_profile(std::string_view group, std::optional<std::uint64_t> bit_rate,
                          const std::optional<PictureInfo>& picture) {
    const auto id = vc3_compression_id(group);
    if (id && picture && picture->sample_rate)
        if (auto name = dnxhd_class_name(*id, *picture->sample_rate)) return *name;
    return dnxhd_profile_by_bit_rate(bit_rate, picture);
}

// Digits three and four select the profile, so "71260000" gives HQ. Codes the family table accepts
// but this list lacks, such as "16", keep the plain name.
std::string dnxhr_profile(std::string_view group) {
    if (group.size() < 4) return "DNxHR";
    const std::string_view code = group.substr(2, 2);
    if (code == "24") return "DNxHR 444";
    if (code == "25") return "DNxHR HQX";
    if (code == "26") return "DNxHR HQ";
    if (code == "27") return "DNxHR SQ";
    if (code == "28") return "DNxHR LB";
    return "DNxHR";
}

// The first four digits, "0306", name the family, and the next two the profile: "03060400" gives
// "ProRes 422 HQ".
std::string prores_profile(std::string_view group) {
    if (group.size() < 6) return "ProRes";
    const std::string_view code = group.substr(4, 2);
    if (code == "01") return "ProRes 422 Proxy";
    if (code == "02") return "ProRes 422 LT";
    if (code == "03") return "ProRes 422";
    if (code == "04") return "ProRes 422 HQ";
    if (code == "05") return "ProRes 4444";
    if (code == "06") return "ProRes 4444 XQ";
    return "ProRes";
}

std::string avc_profile(std::string_view group, const std::optional<PictureInfo>& picture) {
    if (group.size() < 4 || !group.starts_with("0132")) return "AVC";
    // AVC-Intra classes differ in raster: 50 is 1440 wide (or less), 200 is UHD.
    const char* klass = "100";
    // Widths from 1441 to 3839, a zero width and an absent width all keep class 100; 1920 is the
    // usual case.
    if (picture && picture->width) {
        const std::uint32_t width = *picture->width;
        if (width >= 1 && width <= 1440)
            klass = "50";
        else if (width >= 3840)
            klass = "200";
    }
    return std::string("AVC-Intra ") + klass;
}

}  // namespace

std::string codec_family(std::string_view coding_label, std::string_view label_symbol) {
    std::string_view rest = coding_label;
    if (rest.starts_with(ul_prefix)) rest.remove_prefix(ul_prefix.size());
    const auto groups = split_dots(rest);
    // The third group must have exactly eight digits to count as a node. A shorter label or
    // another node goes to the symbol search below.
    if (groups.size() >= 3 && groups[2].size() == 8) {
        if (groups[2] == "04010201") return "Uncompressed";
        // The four-digit minimum keeps the substr calls in compressed_family within the group.
        // When no row matches, control falls through to the symbol instead of returning.
        if (groups[2] == "04010202" && groups.size() >= 4 && groups[3].size() >= 4)
            if (auto family = compressed_family(groups[3])) return std::string(*family);
    }
    return family_from_symbol(label_symbol, coding_label);
}

std::string codec_profile(std::string_view family, std::string_view coding_label,
                          std::optional<std::uint64_t> bit_rate, const std::optional<PictureInfo>& picture) {
    const std::string_view group = last_group(coding_label);
    if (family == "DNxHD") return dnxhd_profile(group, bit_rate, picture);
    if (family == "DNxHR") return dnxhr_profile(group);
    if (family == "ProRes") return prores_profile(group);
    if (family == "AVC") return avc_profile(group, picture);
    return std::string(family);
}

}  // namespace vesk
