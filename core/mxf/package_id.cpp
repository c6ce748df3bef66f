#include "core/mxf/package_id.h"

#include <ostream>

namespace vesk {

namespace {

constexpr std::string_view kPrefix = "urn:smpte:umid:";
constexpr std::size_t kGroups = 8;  // of four bytes, eight digits each, joined by '.'
// 15 prefix characters, 64 digits and 7 dots make 86.
constexpr std::size_t kTextSize = kPrefix.size() + kGroups * 8 + (kGroups - 1);
constexpr char kDigits[] = "0123456789abcdef";

int digit_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;  // upper case too: its text would not come back as written
}

// The 32 bytes of a text of the usual form, or false.
bool parse_umid(std::string_view text, std::array<std::uint8_t, 32>& umid) {
    // The exact length is checked first, so no index in the loop can run past the end.
    if (text.size() != kTextSize || !text.starts_with(kPrefix)) return false;
    std::size_t at = kPrefix.size();
    for (std::size_t byte = 0; byte < umid.size(); ++byte) {
        // The position moves past a dot before bytes 4, 8 and so on up to 28, and not before byte
        // 0.
        if (byte > 0 && byte % 4 == 0 && text[at++] != '.') return false;
        const int high = digit_value(text[at]);
        const int low = digit_value(text[at + 1]);
        if (high < 0 || low < 0) return false;
        umid[byte] = static_cast<std::uint8_t>(high * 16 + low);
        at += 2;
    }
    return true;
}

}  // namespace

PackageId::PackageId(std::string_view text) {
    if (!parse_umid(text, umid_)) {
        // A failed parse may already have written some bytes.
        umid_ = {};
        other_ = std::make_unique<const std::string>(text);
    }
}

PackageId::PackageId(const PackageId& other)
    : umid_(other.umid_), other_(other.other_ ? std::make_unique<const std::string>(*other.other_) : nullptr) {}

PackageId& PackageId::operator=(const PackageId& other) {
    // The copy is complete before the move assignment starts, so a failed allocation leaves this
    // object unchanged.
    if (this != &other) *this = PackageId(other);
    return *this;
}

std::string PackageId::text() const {
    if (other_) return *other_;
    // Written into a buffer of the text's fixed size first: one allocation, no growth checks
    // (every record's identifiers are written out for each file listed).
    std::array<char, kTextSize> text;
    kPrefix.copy(text.data(), kPrefix.size());
    std::size_t at = kPrefix.size();
    for (std::size_t byte = 0; byte < umid_.size(); ++byte) {
        if (byte > 0 && byte % 4 == 0) text[at++] = '.';
        text[at++] = kDigits[umid_[byte] >> 4];
        text[at++] = kDigits[umid_[byte] & 0x0f];
    }
    return std::string(text.data(), at);
}

std::ostream& operator<<(std::ostream& out, const PackageId& id) { return out << id.text(); }

std::size_t PackageId::Hash::operator()(const PackageId& id) const noexcept {
    // Hashes the same member that equality compares, so equal identifiers get equal hashes.
    if (id.other_) return std::hash<std::string>{}(*id.other_);
    return std::hash<std::string_view>{}(
        std::string_view(reinterpret_cast<const char*>(id.umid_.data()), id.umid_.size()));
}

}  // namespace vesk
