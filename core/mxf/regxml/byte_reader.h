#pragma once
// Where the header metadata reader gets its bytes: a forward-only source with its own buffer.
#include <cstddef>
#include <cstdint>
#include "core/result.h"
#include <string>
#include <string_view>

namespace vesk::regxml {

// A forward-only byte source with an internal buffer (8192 bytes for files).
class ByteReader {
public:
    virtual ~ByteReader() = default;
    // Reads up to n bytes; returns how many were read (0 at end of input), or an error message.
    virtual Result<std::size_t> read(void* into, std::size_t n) = 0;
    // Skips n bytes forward; false message on read error. Skipping past the end is not an error
    // here: the next read simply returns 0.
    virtual Result<void> skip(std::uint64_t n) = 0;
};

// Reads a file descriptor through a fixed 8192-byte buffer. Does not own the descriptor.
class FdReader final : public ByteReader {
public:
    explicit FdReader(int fd) : fd_(fd) {}
    Result<std::size_t> read(void* into, std::size_t n) override;
    Result<void> skip(std::uint64_t n) override;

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
    Result<std::size_t> read(void* into, std::size_t n) override;
    Result<void> skip(std::uint64_t n) override;

private:
    std::string_view data_;
    std::size_t pos_ = 0;
};

}  // namespace vesk::regxml
