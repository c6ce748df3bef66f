#pragma once
// Opening a file that must be a regular file, without ever blocking on something that is not:
// opening a FIFO for reading waits for a writer, and a device can be read forever, so a media
// name that turns out to be one of those is refused instead of hanging the caller.
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "core/result.h"

namespace vesk {

// What a file-type mode is called in messages: "a directory", "a FIFO", "a symbolic link"...
std::string file_kind_text(mode_t mode);

// The I/O error about a path that is something other than a regular file: "not a regular file
// (it is a FIFO)".
Error not_regular_file(const std::filesystem::path& path, mode_t mode);

// An open, read-only descriptor of the regular file at path (links followed), with its stat.
// Something else is refused with an I/O error about the path, "not a regular file (it is a
// FIFO)". The descriptor
// is opened non-blocking (which changes nothing for a regular file) and closed with the object.
class RegularFile {
public:
    static Result<RegularFile> open(const std::filesystem::path& path);
    RegularFile(RegularFile&& other) noexcept : fd_(other.release()), stat_(other.stat_) {}
    RegularFile& operator=(RegularFile&&) = delete;
    ~RegularFile();

    int fd() const { return fd_; }
    const struct stat& stat() const { return stat_; }
    int release() { int fd = fd_; fd_ = -1; return fd; }

private:
    RegularFile(int fd, const struct stat& st) : fd_(fd), stat_(st) {}
    int fd_ = -1;
    struct stat stat_ {};
};

}  // namespace vesk
