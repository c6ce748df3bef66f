#pragma once
// A package's identifier, as the header's RegXML text gives it:
//   "urn:smpte:umid:060a2b34.01010105.01010d00.13f3041e.52947134.53f3041e.00529471.3453f300"
// That usual form (eight groups of eight lower-case hexadecimal digits) is kept as the UMID's
// 32 bytes, and its text written again when asked for; any other text (a header's own oddity, a
// hand-written label) is kept as it stands. Either way text() is exactly the text the
// identifier was made from, and two identifiers are equal exactly when their texts are.
#include <array>
#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>

namespace vesk {

class PackageId {
public:
    PackageId() : PackageId(std::string_view()) {}
    PackageId(std::string_view text);
    PackageId(const std::string& text) : PackageId(std::string_view(text)) {}
    PackageId(const char* text) : PackageId(std::string_view(text)) {}
    PackageId(const PackageId& other);
    PackageId& operator=(const PackageId& other);
    PackageId(PackageId&&) noexcept = default;
    PackageId& operator=(PackageId&&) noexcept = default;

    std::string text() const;

    friend bool operator==(const PackageId& a, const PackageId& b) {
        if (!a.other_ || !b.other_) return !a.other_ && !b.other_ && a.umid_ == b.umid_;
        return *a.other_ == *b.other_;
    }
    friend bool operator==(const PackageId& a, std::string_view text) { return a == PackageId(text); }
    friend std::ostream& operator<<(std::ostream& out, const PackageId& id);

    struct Hash {
        std::size_t operator()(const PackageId& id) const noexcept;
    };

private:
    std::array<std::uint8_t, 32> umid_{};
    // The text when it is not of the usual form; null when umid_ holds the identifier.
    std::unique_ptr<const std::string> other_;
};

}  // namespace vesk
