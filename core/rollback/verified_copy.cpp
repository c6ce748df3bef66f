#include "core/rollback/verified_copy.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "core/offload/read_back.h"
#include "core/rollback/path_text.h"
#include "core/rollback/test_pause.h"
#include "core/unique_fd.h"

namespace vesk::rollback {

namespace fs = std::filesystem;

namespace {

std::string hashes_text(const offload::Digests& digests) {
    std::string text;
    for (const auto& digest : digests) {
        if (!text.empty()) text += ", ";
        text += std::string(offload::hash_format_name(digest.format)) + " " + digest.text;
    }
    return text;
}

struct Landed {
    offload::ReadBack back;
    struct stat st {};
};

// The copy at `target` read back from its drive; `st` identifies the file that was read.
Result<Landed> read_landed(const fs::path& target, const offload::HashFormats& formats) {
    UniqueFd fd{::open(target.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW)};
    if (!fd) return fail(Error::io(errno, target));
    Landed landed;
    if (::fstat(fd.get(), &landed.st) != 0) return fail(Error::io(errno, target));
    landed.back = VESK_TRY(offload::read_back_descriptor(fd.get(), target, formats));
    return landed;
}

// Deletes the copy that was read, never a file that took its name meanwhile.
void remove_read_copy(const fs::path& target, const struct stat& read) {
    struct stat now {};
    if (::lstat(target.c_str(), &now) == 0 && now.st_dev == read.st_dev && now.st_ino == read.st_ino)
        ::unlink(target.c_str());
}

// The source read once more past the cache: the bytes a card returns the second time must be
// those the copy was made of.
Result<void> source_still_reads_as(const fs::path& source, const fs::path& target, const offload::Digests& streamed,
                                   const offload::HashFormats& formats) {
    const auto again = VESK_TRY(read_landed(source, formats));
    if (again.back.digests == streamed) return {};
    return fail(Error(ErrorKind::Io, path_text(source) + " read back as " + hashes_text(again.back.digests) +
                                         " but was copied as " + hashes_text(streamed) +
                                         ": the card or its reader returns other bytes each time; the copy at " +
                                         path_text(target) + " was deleted"));
}

Result<CopyCheck> checked_copy(const fs::path& source, const fs::path& target, const offload::HashFormats& formats,
                               const ByteProgress& progress, RunFolders& folders) {
    std::string first_mismatch;
    for (int attempt = 0; attempt < 2; ++attempt) {
        const offload::Digests streamed = VESK_TRY(copy_file_hashed(source, target, formats, progress, folders));
        pause_before_read_back();
        auto landed = read_landed(target, formats);
        if (!landed) {
            struct stat now {};
            // The copy stays only where it cannot be read back at all: it was made whole and
            // synced, and a later verify of the folder can still prove it.
            if (::lstat(target.c_str(), &now) != 0) return fail(std::move(landed).error());
            return CopyCheck{streamed, std::nullopt, copy_outcome_cache};
        }
        const std::string kind(offload::read_back_kind_name(landed->back.kind));
        if (landed->back.digests == streamed) {
            const bool proven = offload::read_from_media(landed->back.kind);
            return CopyCheck{streamed, kind, proven ? copy_outcome_verified : copy_outcome_cache};
        }
        remove_read_copy(target, landed->st);
        if (attempt == 0) {
            first_mismatch = hashes_text(landed->back.digests);
            continue;
        }
        return fail(Error(ErrorKind::Io, "the copy at " + path_text(target) + " read back as " +
                                             hashes_text(landed->back.digests) + " (the first copy as " +
                                             first_mismatch + ") but " + hashes_text(streamed) +
                                             " was written; the copy was deleted"));
    }
    return fail(Error(ErrorKind::Io, "unreachable"));
}

}  // namespace

Result<CopyCheck> verified_copy(const fs::path& source, const fs::path& target, const CopyChecking& checking,
                                const ByteProgress& progress, RunFolders& folders) {
    CopyCheck check = VESK_TRY(checked_copy(source, target, checking.formats, progress, folders));
    if (!checking.verify_source) return check;
    struct stat copy {};
    const bool stands = ::lstat(target.c_str(), &copy) == 0;
    auto same = source_still_reads_as(source, target, check.hashes, checking.formats);
    if (!same) {
        if (stands) remove_read_copy(target, copy);
        return fail(std::move(same).error());
    }
    return check;
}

}  // namespace vesk::rollback
