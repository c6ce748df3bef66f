#pragma once
// Where the header metadata reader gets its bytes: a forward-only source with its own buffer.
#include <algorithm>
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
    // A hint that about n more bytes from here will be read: a reader with system calls to save
    // may fetch them in one go. Changes nothing a read returns.
    virtual void expect(std::uint64_t n) { (void)n; }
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

// Reads a regular file by offset, without moving the descriptor's position: the first refill
// fetches `first_chunk` bytes in one call, which covers a whole header partition of most files;
// after expect(n), refills fetch what was announced in pieces of up to kMaxRefill instead, so a
// larger header costs a call or two more, not one per 8 KiB. Skips only move the offset. The
// buffer is the caller's, so that a thread reading many files reuses one. Does not own the
// descriptor.
class FileReader final : public ByteReader {
public:
    static constexpr std::size_t kFirstChunk = 16384;
    // Headers often end in fill reserved for later edits, which a reader skips: fetching an
    // announced header in pieces of at most this much wastes little of a cold disk's time on it.
    static constexpr std::size_t kMaxRefill = 65536;

    FileReader(int fd, std::string& buffer, std::size_t first_chunk = kFirstChunk)
        : fd_(fd), buffer_(buffer), first_chunk_(std::max<std::size_t>(first_chunk, 1)) {}
    Result<std::size_t> read(void* into, std::size_t n) override;
    Result<void> skip(std::uint64_t n) override;
    void expect(std::uint64_t n) override;

private:
    Result<std::size_t> pread_some(void* into, std::size_t n);
    // How much the next refill fetches.
    std::size_t refill_size() const;

    int fd_;
    std::string& buffer_;
    std::size_t first_chunk_;
    std::size_t pos_ = 0;
    std::size_t len_ = 0;
    std::uint64_t offset_ = 0;        // of the first byte after the buffered ones
    std::uint64_t expected_end_ = 0;  // where the announced bytes end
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
