#pragma once
// Header metadata of an MXF file as a RegXML document. The reader reads only the header
// partition (partition pack, primer, sets up to HeaderByteCount), never essence, and survives
// hostile input: every failure is a message, never a crash or an unbounded allocation.
#include <cstddef>
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace vesk::regxml {

// A forward-only byte source with an internal buffer (8192 bytes for files).
class ByteReader {
public:
    virtual ~ByteReader() = default;
    // Reads up to n bytes; returns how many were read (0 at end of input), or an error message.
    virtual std::expected<std::size_t, std::string> read(void* into, std::size_t n) = 0;
    // Skips n bytes forward; false message on read error. Skipping past the end is not an error
    // here: the next read simply returns 0.
    virtual std::expected<void, std::string> skip(std::uint64_t n) = 0;
};

// Reads a file descriptor through a fixed 8192-byte buffer. Does not own the descriptor.
class FdReader final : public ByteReader {
public:
    explicit FdReader(int fd) : fd_(fd) {}
    std::expected<std::size_t, std::string> read(void* into, std::size_t n) override;
    std::expected<void, std::string> skip(std::uint64_t n) override;

private:
    int fd_;
    unsigned char buffer_[8192];
    std::size_t pos_ = 0;
    std::size_t len_ = 0;
};

// Reads from memory (tests, fuzzing).
class MemoryReader final : public ByteReader {
public:
    explicit MemoryReader(std::string_view data) : data_(data) {}
    std::expected<std::size_t, std::string> read(void* into, std::size_t n) override;
    std::expected<void, std::string> skip(std::uint64_t n) override;

private:
    std::string_view data_;
    std::size_t pos_ = 0;
};

// The metadata dictionary (Elements, Groups, Types registers) and the Labels register.
class Dictionary;
class LabelsRegister;

// Builds the metadata dictionary from the three register documents; the error is the
// importer's message.
std::expected<std::shared_ptr<const Dictionary>, std::string> build_dictionary(
    std::string_view elements_xml, std::string_view groups_xml, std::string_view types_xml);

std::expected<std::shared_ptr<const LabelsRegister>, std::string> build_labels(std::string_view labels_xml);

// The Symbol of a universal label given as "urn:smpte:ul:xxxxxxxx.xxxxxxxx.xxxxxxxx.xxxxxxxx";
// absent when the text is not such a label or the label is not registered (NODE entries are
// not in the register).
std::optional<std::string> label_symbol(const LabelsRegister& labels, std::string_view urn);

// Converts the header metadata read from `in` into a RegXML document appended to `out`.
// The error is the reader's message (the caller adds its own prefix).
std::expected<void, std::string> write_regxml(ByteReader& in, const Dictionary& dictionary,
                                              std::string& out);

}  // namespace vesk::regxml
