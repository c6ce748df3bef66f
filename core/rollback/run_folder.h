#pragma once
// The folders a run works in, each opened once when the run first needs it. Every file
// operation is done relative to the folder's descriptor (openat, renameat2, linkat, unlinkat),
// so a folder that is renamed, replaced or unmounted meanwhile cannot send a file anywhere
// else: the descriptor still leads to the folder the run started with, wherever it now is, and
// still_in_place() tells whether its path does too.
//
// What the folder's drive refuses (RENAME_NOREPLACE, hard links, unnamed files) is learnt from
// the first file that meets it and remembered for the rest of the run, so a drive without
// those extras costs one refused call per folder, not one per file.
#include <sys/types.h>

#include <filesystem>
#include <map>
#include <memory>

#include "core/result.h"
#include "core/unique_fd.h"

namespace vesk {

// How a rename that must never replace a file is done in a folder.
enum class NoReplaceWay : unsigned char {
    Unknown,      // nothing tried yet
    Flag,         // renameat2 with RENAME_NOREPLACE (ext4, btrfs, tmpfs, xfs)
    HardLink,     // link under the new name (refuses a taken one), then unlink the old (NTFS, shares)
    Placeholder,  // create the new name exclusively, then rename over that own empty file (exFAT, FAT)
};

class RunFolder {
public:
    // Opens the folder (following links, as its path does); an I/O error about it otherwise.
    static Result<RunFolder> open(const std::filesystem::path& path);

    const std::filesystem::path& path() const { return path_; }
    int fd() const { return fd_.get(); }
    dev_t device() const { return device_; }
    // Whether the path still leads to the folder that was opened: false once it is unmounted,
    // renamed away or replaced by another folder.
    bool still_in_place() const;

    NoReplaceWay no_replace_way = NoReplaceWay::Unknown;
    bool makes_unnamed_files = true;  // O_TMPFILE, until the drive refuses it

private:
    RunFolder(UniqueFd fd, std::filesystem::path path, dev_t device, ino_t inode)
        : fd_(std::move(fd)), path_(std::move(path)), device_(device), inode_(inode) {}

    UniqueFd fd_;
    std::filesystem::path path_;
    dev_t device_ = 0;
    ino_t inode_ = 0;
};

// The folders of one run, by path, opened as they are first asked for.
class RunFolders {
public:
    // The folder that holds `file` (its parent; "." for a bare name).
    Result<RunFolder*> folder_of(const std::filesystem::path& file);

private:
    std::map<std::filesystem::path, std::unique_ptr<RunFolder>> folders_;
    RunFolder* last_ = nullptr;  // the folder asked for last
};

}  // namespace vesk
