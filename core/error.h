#pragma once
// The one error type of the core library. Seven kinds, each with a fixed display template;
// the display text is the whole user-visible message ("IO error: No such file or directory
// (os error 2)"), so callers show exactly error.display() and never inspect further.
#include <string>
#include <system_error>

namespace vesk {

enum class ErrorKind {
    Io,
    Json,
    Database,
    MetadataParse,
    MxfNative,
    InvalidPattern,
    MissingField,
};

class [[nodiscard]] Error {
public:
    Error(ErrorKind kind, std::string payload) : kind_(kind), payload_(std::move(payload)) {}

    // An operating-system error: "<strerror text> (os error N)".
    static Error io(int errno_value);
    static Error io(const std::error_code& ec);
    static Error json(std::string message) { return {ErrorKind::Json, std::move(message)}; }
    static Error database(std::string message) { return {ErrorKind::Database, std::move(message)}; }
    static Error metadata_parse(std::string message) { return {ErrorKind::MetadataParse, std::move(message)}; }
    static Error mxf_native(std::string message) { return {ErrorKind::MxfNative, std::move(message)}; }
    static Error invalid_pattern(std::string message) { return {ErrorKind::InvalidPattern, std::move(message)}; }
    static Error missing_field(std::string name) { return {ErrorKind::MissingField, std::move(name)}; }

    ErrorKind kind() const { return kind_; }
    // The payload without the kind's prefix.
    const std::string& payload() const { return payload_; }
    // The full display text, prefix included.
    std::string display() const;

    bool operator==(const Error&) const = default;

private:
    ErrorKind kind_;
    std::string payload_;
};

// The system's description of an errno value followed by " (os error N)"; also used for
// per-file failure texts that are recorded without the "IO error: " prefix.
std::string os_error_text(int errno_value);

}  // namespace vesk
