#pragma once
// A file a folder walk listed, opened for reading its header: opened ahead of the reading, so
// that the first bytes of several files can be asked of the disk together before any of them
// is read, which keeps a cold disk busy with several requests instead of one at a time.
#include <filesystem>

namespace vesk {

class ListedFile {
public:
    // Not open: reading it takes the general route, which explains the failure.
    ListedFile() = default;
    // Opened read-only without blocking, without becoming a controlling terminal and, where
    // the system allows it, without updating the access time (reading a header is not a use
    // of the media). Not open when the open fails.
    static ListedFile open(const std::filesystem::path& path);

    ListedFile(ListedFile&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
    ListedFile& operator=(ListedFile&& other) noexcept;
    ListedFile(const ListedFile&) = delete;
    ListedFile& operator=(const ListedFile&) = delete;
    ~ListedFile();

    bool is_open() const { return fd_ >= 0; }
    int fd() const { return fd_; }

    // Asks the system to start fetching the bytes a header reader reads first, and returns at
    // once; nothing happens when they are in memory already or the file is not open.
    void announce() const;

private:
    explicit ListedFile(int fd) : fd_(fd) {}
    int fd_ = -1;
};

}  // namespace vesk
