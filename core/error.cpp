/*
 * Turns a stored failure into text at the moment it is shown. The io() factories reduce errno
 * values, error codes and filesystem exceptions to one form, which the rvalue-only with_path() and
 * with_context() refine as it travels up. payload() joins the message and the system's
 * description; display() puts the heading before it and the path after.
 */
#include "core/error.h"

#include <cstring>
#include <ostream>

#include "core/utf8.h"

namespace vesk {

namespace {

std::string_view heading(ErrorKind kind) {
    switch (kind) {
        case ErrorKind::Io: return "IO error: ";
        case ErrorKind::Json: return "JSON parsing error: ";
        case ErrorKind::Database: return "Project memory database error: ";
        case ErrorKind::MetadataParse: return "Failed to parse metadata: ";
        case ErrorKind::MxfNative: return "MXF native parse failed: ";
        case ErrorKind::InvalidPattern:
        case ErrorKind::InvalidSetting: return "Invalid naming pattern: ";
        case ErrorKind::MissingField: return "Missing required metadata field: ";
        case ErrorKind::Refused: return "";
    }
    return "";
}

}  // namespace

std::string os_error_text(int errno_value) {
    char buffer[256];
    // GNU strerror_r returns a pointer that may or may not be the buffer.
    const char* text = strerror_r(errno_value, buffer, sizeof buffer);
    return std::string(text) + " (os error " + std::to_string(errno_value) + ")";
}

Error Error::io(int errno_value, std::filesystem::path path) {
    return {ErrorKind::Io, {}, errno_value, std::move(path)};
}

Error Error::io(const std::error_code& ec, std::filesystem::path path) {
    // Values in these two categories are errno numbers. Another category's number would get an
    // unrelated description from strerror_r, so its own message is kept and the number stays 0.
    if (ec.category() == std::system_category() || ec.category() == std::generic_category())
        return io(ec.value(), std::move(path));
    return {ErrorKind::Io, ec.message(), 0, std::move(path)};
}

Error Error::io(const std::filesystem::filesystem_error& e) { return io(e.code(), e.path1()); }

Error Error::with_path(std::filesystem::path path) && {
    if (path_.empty()) path_ = std::move(path);
    return std::move(*this);
}

Error Error::with_context(std::string_view context) && {
    // Context added later reads first: "b: " and then "a: " around "x" give "a: b: x".
    message_.insert(0, context);
    return std::move(*this);
}

std::string Error::payload() const {
    if (os_error_ == 0) return message_;
    return message_ + os_error_text(os_error_);
}

std::string Error::display() const {
    std::string text(heading(kind_));
    text += payload();
    if (!path_.empty()) {
        text += ": ";
        // A native path is raw bytes and need not be valid UTF-8.
        text += utf8_lossy(path_.native());
    }
    return text;
}

std::string Error::display_beside(const std::filesystem::path& shown) const {
    // Paths compare by component, so "/a//b" matches a shown "/a/b".
    if (path_ == shown) return std::string(heading(kind_)) + payload();
    return display();
}

std::ostream& operator<<(std::ostream& out, const Error& error) { return out << error.display(); }

}  // namespace vesk
