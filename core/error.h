#pragma once
// The one error type of the core library. An error says what failed (its kind) and keeps its
// cause as it was met: the operating-system error number and the path concerned, where there
// are those. Both are turned into text only when the error is shown:
//
//   Error::io(ENOSPC, "/media/D/rollback.vesk").display()
//     == "IO error: No space left on device (os error 28): /media/D/rollback.vesk"
//
// Each kind shows under a fixed heading ("IO error: ", "Invalid naming pattern: ", ...); those
// headings and the messages after them are what users have always seen, so callers show
// exactly display() (or display_beside() where the path is already shown) and never compose
// their own text from the parts.
#include <filesystem>
#include <iosfwd>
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
    // A setting that cannot be used: an unknown naming mode, slash mode or operation, no
    // destination for a copy. Shown under the same heading as pattern errors.
    InvalidSetting,
    // Something the system will not do although nothing failed: a file that is not media, a
    // path outside the folders a run could use, a file that is no longer the one recorded. Shown
    // as its message alone: no operating-system heading for what is a decision.
    Refused,
};

class [[nodiscard]] Error {
public:
    // `message` is the text after the kind's heading; with an `os_error` it is the context put
    // before the system's description ("read error: "), usually empty.
    Error(ErrorKind kind, std::string message, int os_error = 0, std::filesystem::path path = {})
        : kind_(kind), message_(std::move(message)), os_error_(os_error), path_(std::move(path)) {}

    // An operating-system error, optionally with the path it concerns.
    static Error io(int errno_value, std::filesystem::path path = {});
    static Error io(const std::error_code& ec, std::filesystem::path path = {});
    // A std::filesystem failure: its error code and its first path.
    static Error io(const std::filesystem::filesystem_error& e);
    static Error json(std::string message) { return {ErrorKind::Json, std::move(message)}; }
    static Error database(std::string message) { return {ErrorKind::Database, std::move(message)}; }
    static Error metadata_parse(std::string message) { return {ErrorKind::MetadataParse, std::move(message)}; }
    static Error mxf_native(std::string message) { return {ErrorKind::MxfNative, std::move(message)}; }
    static Error invalid_pattern(std::string message) { return {ErrorKind::InvalidPattern, std::move(message)}; }
    static Error invalid_setting(std::string message) { return {ErrorKind::InvalidSetting, std::move(message)}; }
    static Error missing_field(std::string name) { return {ErrorKind::MissingField, std::move(name)}; }
    static Error refused(std::string message, std::filesystem::path path = {}) {
        return {ErrorKind::Refused, std::move(message), 0, std::move(path)};
    }

    ErrorKind kind() const { return kind_; }
    // The errno value of the cause, 0 when it was not an operating-system error.
    int os_error() const { return os_error_; }
    // The file or folder concerned; empty when there is none.
    const std::filesystem::path& path() const { return path_; }

    // The same error about `path` (kept when one is already named: the innermost is the most exact).
    Error with_path(std::filesystem::path path) &&;
    // The same error with `context` put before its message ("MXF to RegXML conversion: ").
    Error with_context(std::string_view context) &&;

    // The text after the kind's heading, without the path: "No such file or directory (os error 2)".
    std::string payload() const;
    // The whole text: heading, payload and, when there is one, ": " and the path.
    std::string display() const;
    // The text for a place that already shows `shown` beside it (a per-file failure): the path
    // is left out when it is that one.
    std::string display_beside(const std::filesystem::path& shown) const;

    bool operator==(const Error&) const = default;

private:
    ErrorKind kind_;
    std::string message_;
    int os_error_ = 0;
    std::filesystem::path path_;
};

// The system's description of an errno value followed by " (os error N)"; also used for
// per-file failure texts that are recorded without the "IO error: " prefix.
std::string os_error_text(int errno_value);

// The display text, so test failures and logs read as the user would see them.
std::ostream& operator<<(std::ostream& out, const Error& error);

}  // namespace vesk
