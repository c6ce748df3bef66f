/*
 * Decides the class by trying three clues in turn and returning at the first that settles it:
 * words in the folder's own name, then words in the codec, then the bit rate. A clue that is
 * absent or matches nothing falls through to the next, and UnknownRes is left when none decides.
 * Both texts are case-mapped first, so the needles need only one spelling.
 */
#include "core/analysis/resolution.h"

#include <array>
#include <ostream>

#include "core/utf8.h"

namespace vesk {

namespace {

// Needles are ASCII and no non-ASCII character maps onto one of their letters, so ASCII case
// mapping decides exactly what full Unicode case mapping would.
std::string lower_ascii(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

std::string upper_ascii(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return out;
}

template <std::size_t N>
bool contains_any(const std::string& text, const std::array<std::string_view, N>& needles) {
    for (auto needle : needles)
        if (text.find(needle) != std::string::npos) return true;
    return false;
}

// The folder's own name; nothing for a root, ".", ".." or a name that is not UTF-8.
std::optional<std::string_view> folder_name(std::string_view text) {
    while (text.size() > 1 && text.back() == '/') text.remove_suffix(1);
    // Trailing slashes are gone by now, so "/media/Proxy/" gives "Proxy". A lone "/" is kept by
    // the loop above and leaves an empty name, which is refused below.
    const auto slash = text.rfind('/');
    const std::string_view last = slash == std::string_view::npos ? text : text.substr(slash + 1);
    if (last.empty() || last == "." || last == ".." || !is_utf8(last)) return std::nullopt;
    return last;
}

}  // namespace

Resolution Resolution::detect(const std::filesystem::path& folder, const std::optional<std::string>& codec,
                              std::optional<std::uint64_t> bit_rate, std::uint64_t threshold_mbps) {
    return detect_in(folder.native(), codec, bit_rate, threshold_mbps);
}

Resolution Resolution::detect_in(std::string_view folder, const std::optional<std::string>& codec,
                              std::optional<std::uint64_t> bit_rate, std::uint64_t threshold_mbps) {
    if (const auto name = folder_name(folder)) {
        const std::string lower = lower_ascii(*name);
        static constexpr std::array<std::string_view, 4> high{"hires", "highres", "high", "full"};
        static constexpr std::array<std::string_view, 4> low{"lores", "lowres", "low", "proxy"};
        // Needles match anywhere in the name and the high list goes first, so "high_proxy" is
        // HiRes.
        if (contains_any(lower, high)) return HiRes;
        if (contains_any(lower, low)) return LoRes;
    }
    if (codec) {
        const std::string upper = upper_ascii(*codec);
        static constexpr std::array<std::string_view, 3> avc{"AVC", "H264", "H.264"};
        static constexpr std::array<std::string_view, 2> dnx{"VC-3", "DNX"};
        if (contains_any(upper, avc)) return HiRes;
        if (contains_any(upper, dnx)) return LoRes;
    }
    // The division drops the fraction before comparing: with a threshold of 100, 100,999,999 bits
    // per second counts as 100 and is LoRes, while 101,000,000 is HiRes.
    if (bit_rate) return *bit_rate / 1'000'000 <= threshold_mbps ? LoRes : HiRes;
    return UnknownRes;
}

std::string_view Resolution::display() const {
    switch (value_) {
        case HiRes: return "HiRes";
        case LoRes: return "LoRes";
        case UnknownRes: return "UnknownRes";
    }
    return "UnknownRes";
}

std::ostream& operator<<(std::ostream& out, Resolution resolution) { return out << resolution.display(); }

}  // namespace vesk
