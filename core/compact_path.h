#pragma once
// A path held as its text alone, for records kept by the hundred thousand. A
// std::filesystem::path also keeps each of its components as a path of its own (about fifty
// bytes apiece, plus their texts), several times the text of a path into a deep media folder.
//
//   CompactPath source = "/media/card/A001C003_V01.mxf";
//   std::filesystem::path full = source;    // made when one is needed
//   source.filename();                      // "A001C003_V01.mxf", without splitting the rest
//
// Equality and order are those of std::filesystem::path: component by component, so
// "/a//b" equals "/a/b" while "/a/b/" does not.
#include <compare>
#include <filesystem>
#include <iosfwd>
#include <string>
#include <string_view>

namespace vesk {

class CompactPath {
public:
    CompactPath() = default;
    CompactPath(std::string text) noexcept : text_(std::move(text)) {}
    CompactPath(const char* text) : text_(text) {}
    CompactPath(std::string_view text) : text_(text) {}
    CompactPath(const std::filesystem::path& path) : text_(path.native()) {}

    const std::string& native() const noexcept { return text_; }
    const char* c_str() const noexcept { return text_.c_str(); }
    std::string string() const { return text_; }
    bool empty() const noexcept { return text_.empty(); }

    std::filesystem::path path() const { return std::filesystem::path(text_); }
    explicit operator std::filesystem::path() const { return path(); }

    // What std::filesystem::path's members of the same names give.
    std::filesystem::path filename() const { return std::filesystem::path(filename_text()); }
    std::filesystem::path parent_path() const { return path().parent_path(); }
    std::filesystem::path extension() const { return filename().extension(); }
    std::filesystem::path stem() const { return filename().stem(); }
    // The text of filename(): empty after a trailing '/'.
    std::string_view filename_text() const noexcept;

    int compare(const std::filesystem::path& other) const;

    friend bool operator==(const CompactPath& a, const CompactPath& b) {
        return a.text_ == b.text_ || a.compare(b.path()) == 0;
    }
    friend bool operator==(const CompactPath& a, const std::filesystem::path& b) {
        return a.text_ == b.native() || a.compare(b) == 0;
    }
    friend bool operator==(const CompactPath& a, const char* b) { return a == CompactPath(b); }
    friend std::strong_ordering operator<=>(const CompactPath& a, const CompactPath& b) {
        return a.text_ == b.text_ ? std::strong_ordering::equal : a.compare(b.path()) <=> 0;
    }
    friend std::strong_ordering operator<=>(const CompactPath& a, const std::filesystem::path& b) {
        return a.text_ == b.native() ? std::strong_ordering::equal : a.compare(b) <=> 0;
    }
    friend std::filesystem::path operator/(const CompactPath& a, const std::filesystem::path& b) { return a.path() / b; }
    // Written as std::filesystem::path writes itself (quoted).
    friend std::ostream& operator<<(std::ostream& out, const CompactPath& path);

private:
    std::string text_;
};

}  // namespace vesk
