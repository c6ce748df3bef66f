#include "core/error.h"

#include <cstring>

namespace vesk {

std::string os_error_text(int errno_value) {
    char buffer[256];
    // GNU strerror_r returns a pointer that may or may not be the buffer.
    const char* text = strerror_r(errno_value, buffer, sizeof buffer);
    return std::string(text) + " (os error " + std::to_string(errno_value) + ")";
}

Error Error::io(int errno_value) { return {ErrorKind::Io, os_error_text(errno_value)}; }

Error Error::io(const std::error_code& ec) {
    if (ec.category() == std::system_category() || ec.category() == std::generic_category())
        return io(ec.value());
    return {ErrorKind::Io, ec.message()};
}

std::string Error::display() const {
    switch (kind_) {
        case ErrorKind::Io: return "IO error: " + payload_;
        case ErrorKind::Json: return "JSON parsing error: " + payload_;
        case ErrorKind::Database: return "Project memory database error: " + payload_;
        case ErrorKind::MetadataParse: return "Failed to parse metadata: " + payload_;
        case ErrorKind::MxfNative: return "MXF native parse failed: " + payload_;
        case ErrorKind::InvalidPattern: return "Invalid naming pattern: " + payload_;
        case ErrorKind::MissingField: return "Missing required metadata field: " + payload_;
    }
    return payload_;
}

}  // namespace vesk
