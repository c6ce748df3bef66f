/*
 * Adds a generation to a destination's ASC MHL history and takes one back again. Writing settles
 * the recorded paths, ensures that the history folder exists and then works under its lock: the
 * history read there decides each hash's action, the ignore patterns and the next number. Removing
 * takes the same lock and first checks that nothing newer exists and that the manifest still has
 * the C4 id noted when it was written. In both directions the order of manifest and chain updates
 * is chosen so that an interruption leaves an unlisted manifest, not an entry without its file.
 */
#include "core/offload/mhl_generation.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cerrno>
#include <chrono>

#include <fmt/format.h>

#include "core/offload/c4_id.h"
#include "core/offload/durable_file.h"
#include "core/offload/ignore_rules.h"
#include "core/offload/mhl_chain.h"
#include "core/offload/mhl_folder.h"
#include "core/offload/mhl_history.h"
#include "core/offload/mhl_manifest.h"
#include "core/offload/mhl_path.h"
#include "core/offload/mhl_xml.h"
#include "core/utf8.h"


namespace vesk::offload {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t max_file_name_bytes = 255;

Error refused(std::string text) { return Error(ErrorKind::Io, std::move(text)); }

std::string shown(const fs::path& path) { return utf8_lossy(path.native()); }

// Text XML can carry: UTF-8 with control characters other than tab and line feed replaced.
std::string xml_safe(std::string_view text) {
    std::string out = utf8_lossy(text);
    std::string safe;
    safe.reserve(out.size());
    for (char c : out) {
        // Without the cast, bytes of multi-byte characters would be negative where char is signed
        // and would count as control characters.
        const auto u = static_cast<unsigned char>(c);
        if ((u < 0x20 && c != '\t' && c != '\n') || u == 0x7f)
            safe += "\xEF\xBF\xBD";
        else
            safe += c;
    }
    return safe;
}

std::string this_host_name() {
    // The zeroed buffer is one byte longer than the size passed on, so a cut-off name still ends
    // in a null.
    char name[256] = {};
    if (::gethostname(name, sizeof name - 1) != 0) return "localhost";
    return name;
}

// The start of `text` that fits in `bytes`, not cutting a UTF-8 sequence in two.
std::string utf8_prefix(std::string_view text, std::size_t bytes) {
    if (text.size() <= bytes) return std::string(text);
    // text[end] is the first byte to be dropped. If it is a continuation byte, the cut lies inside
    // a character and moves back to that character's first byte: "é" (C3 A9) limited to 1 byte
    // gives an empty string.
    std::size_t end = bytes;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    return std::string(text.substr(0, end));
}

std::string manifest_file_name(unsigned long number, const fs::path& destination, UtcSeconds started) {
    std::string folder = destination.filename().string();
    // The root folder has no file name of its own.
    if (folder.empty()) folder = "root";
    const std::string prefix = fmt::format("{:04}_", number);
    const std::string suffix = "_" + utc_file_name_stamp(started) + ".mhl";
    // Only the folder name is shortened, so number, time stamp and extension stay whole. With a
    // 5-byte prefix and a 23-byte suffix, 227 bytes remain for it; the sizes are measured because
    // numbers above 9999 widen the prefix.
    return prefix + utf8_prefix(folder, max_file_name_bytes - prefix.size() - suffix.size()) + suffix;
}


fs::path absolute_destination(const fs::path& destination) {
    fs::path absolute = fs::absolute(destination).lexically_normal();
    // A trailing slash survives normalization and leaves the file name empty, so "/media/D1/" is
    // turned into "/media/D1" and the manifest is named after D1. The root path stays as it is.
    if (!absolute.has_filename() && absolute.has_parent_path() && absolute != absolute.root_path())
        absolute = absolute.parent_path();
    return absolute;
}

// The action of one new hash, by what the history holds of the file.
MhlAction action_for(const MhlHistory& history, const std::string& path, const Digest& digest,
                     const Digests& all) {
    const MhlRecordedFile* known = history.find(path);
    if (!known) return MhlAction::original;
    // A recorded hash of the same format settles the action alone, whatever the other digests say.
    if (auto recorded = history.recorded(path, digest.format)) return *recorded == digest.text ? MhlAction::verified
                                                                                                : MhlAction::failed;
    // The file is known, but not in this format, so its other digests vouch for the new one. If
    // the history holds only md5 and the copy has md5 and xxh64, the xxh64 hash is "verified" when
    // the md5 matches and "failed" when it differs. One mismatch outweighs any number of matches.
    bool any_verified = false, any_failed = false;
    for (const Digest& other : all) {
        if (auto recorded = history.recorded(path, other.format)) {
            (*recorded == other.text ? any_verified : any_failed) = true;
        }
    }
    if (any_failed) return MhlAction::failed;
    // A known file that shares no format with the new digests has nothing to be compared with, so
    // its hash counts as original.
    return any_verified ? MhlAction::verified : MhlAction::original;
}

std::vector<std::string> merged_ignore_patterns(const MhlHistory& history) {
    // Patterns already in the history keep their place and order; only defaults it lacks are
    // appended, so repeated generations do not pile up duplicates.
    std::vector<std::string> patterns = history.ignore_patterns;
    for (std::string& pattern : default_ignore_patterns())
        if (std::ranges::find(patterns, pattern) == patterns.end()) patterns.push_back(std::move(pattern));
    return patterns;
}

// The manifest's text of each file's path, in the request's order.
Result<std::vector<std::string>> recorded_paths(const fs::path& destination, const GenerationRequest& request) {
    std::vector<std::string> paths;
    paths.reserve(request.files.size());
    for (const CopiedFile& file : request.files) {
        // The relative path is worked out from the text alone, without resolving links. A file
        // outside the destination comes out with a leading "..", which the conversion below is
        // expected to refuse.
        const fs::path relative = file.path.is_absolute() ? file.path.lexically_relative(destination) : file.path;
        auto text = mhl_path_text(relative.lexically_normal());
        if (!text)
            return fail(refused(shown(file.path) +
                                " cannot be recorded in an ASC MHL manifest: it is not a UTF-8 path inside " +
                                shown(destination) + " without control characters"));
        paths.push_back(std::move(*text));
    }
    return paths;
}

std::vector<MhlFileEntry> file_entries(const GenerationRequest& request, const std::vector<std::string>& paths,
                                       const MhlHistory& history) {
    std::vector<MhlFileEntry> entries;
    entries.reserve(request.files.size());
    for (std::size_t i = 0; i < request.files.size(); ++i) {
        const CopiedFile& file = request.files[i];
        // paths[i] belongs to request.files[i], so both lists must keep the same order and length.
        MhlFileEntry entry{paths[i], file.size, file.last_modification, {}};
        for (const Digest& digest : file.digests)
            entry.hashes.push_back({digest.format, digest.text, action_for(history, paths[i], digest, file.digests),
                                    file.hash_date});
        entries.push_back(std::move(entry));
    }
    return entries;
}

std::string creator_comment(const GenerationRequest& request, const fs::path& destination) {
    std::string comment;
    for (const fs::path& source : request.source_folders)
        comment += "source: " + shown(fs::absolute(source).lexically_normal()) + "\n";
    comment += "destination: " + shown(destination);
    // Cleaned once as a whole; the line feeds between the source lines pass through unchanged.
    return xml_safe(comment);
}


Result<WrittenGeneration> write_locked(const fs::path& destination, const GenerationRequest& request,
                                       const std::vector<std::string>& paths, bool made);

}  // namespace

Result<WrittenGeneration> write_generation(const fs::path& destination_in, const GenerationRequest& request) {
    const fs::path destination = absolute_destination(destination_in);
    const fs::path mhl_folder = destination / mhl_folder_name;
    // Comes before the folder is made, so a path that cannot be recorded fails the call with
    // nothing changed on the drive.
    const std::vector<std::string> paths = VESK_TRY(recorded_paths(destination, request));
    // Remembered so that a later failure removes only a history this call began.
    const bool made = VESK_TRY(make_history_folder(destination));
    return write_locked(destination, request, paths, made);
}

namespace {

// The history this run began goes again when its first generation could not be written, so
// that no empty history is left (under the lock, so no other run's generation goes with it).
void remove_begun_history(const fs::path& destination) {
    const fs::path mhl_folder = destination / mhl_folder_name;
    auto history = load_mhl_history(destination);
    // Read again under the lock, because another run may have added a generation between the
    // folder's creation and now. A history that cannot be read is left alone too.
    if (!history || !history->generations.empty() || !history->chain.empty()) return;
    ::unlink((mhl_folder / mhl_chain_file_name).c_str());
    if (::rmdir(mhl_folder.c_str()) == 0) sync_folder(destination);
}

Result<WrittenGeneration> write_new_generation(const fs::path& destination, const GenerationRequest& request,
                                               const std::vector<std::string>& paths);

Result<WrittenGeneration> write_locked(const fs::path& destination, const GenerationRequest& request,
                                       const std::vector<std::string>& paths, bool made) {
    // Held until return, so it covers the cleanup after a failed write as well as the write
    // itself.
    MhlFolderLock lock = VESK_TRY(MhlFolderLock::acquire(destination / mhl_folder_name));
    auto written = write_new_generation(destination, request, paths);
    if (!written && made) remove_begun_history(destination);
    return written;
}

Result<WrittenGeneration> write_new_generation(const fs::path& destination, const GenerationRequest& request,
                                               const std::vector<std::string>& paths) {
    const fs::path mhl_folder = destination / mhl_folder_name;
    const fs::path chain_path = mhl_folder / mhl_chain_file_name;
    remove_stale_temporaries(mhl_folder);
    // Read only once the lock is held, since the actions, the ignore patterns and the next number
    // are all derived from it.
    const MhlHistory history = VESK_TRY(load_mhl_history(destination));

    MhlManifest manifest;
    manifest.creation_date = request.started;
    manifest.host_name = xml_safe(request.host_name.empty() ? this_host_name() : request.host_name);
    manifest.tool_version = xml_safe(request.tool_version);
    manifest.comment = creator_comment(request, destination);
    manifest.ignore_patterns = merged_ignore_patterns(history);
    manifest.files = file_entries(request, paths, history);
    const std::string xml = manifest_xml(manifest);
    // Taken from the very string that is written below. The manifest's content does not include
    // its generation number, so XML and id stay valid when the loop moves on to another number.
    const std::string c4 = c4_id_of(xml);

    auto chain_text = read_text_file(chain_path);
    // A missing chain file counts as empty text, from which chain_with starts a new document. Any
    // other read error stops here, before a manifest is written.
    if (!chain_text && chain_text.error().os_error() != ENOENT) return fail(std::move(chain_text).error());
    const std::string old_chain = chain_text ? std::move(*chain_text) : std::string();

    // Another tool may have written a generation under the next number since the history was
    // read (it does not take the lock): the name is never taken over, the number goes up.
    unsigned long number = history.newest_number();
    // With 3 as the newest number, the first try is 4, and each name that already exists leads to
    // the next number. After 101 clashes the error is returned.
    for (int attempt = 0;; ++attempt) {
        ++number;
        const std::string name = manifest_file_name(number, destination, request.started);
        auto written = write_new_file_durably(mhl_folder / name, xml);
        if (!written) {
            if (written.error().os_error() == EEXIST && attempt < 100) continue;
            return fail(std::move(written).error());
        }
        const MhlChainEntry entry{number, name, c4};
        // The manifest is already on the drive, so an interruption at this point leaves a file the
        // chain does not list rather than an entry that points to nothing.
        auto chain = chain_with(old_chain, entry, chain_path);
        if (chain) {
            // A failed save is folded into `chain`, so one cleanup below serves both a chain that
            // could not be built and one that could not be stored.
            if (auto saved = replace_file_durably(chain_path, *chain); !saved) chain = fail(std::move(saved).error());
        }
        if (!chain) {
            // A manifest the chain does not list would be taken for a generation nobody sealed.
            ::unlink((mhl_folder / name).c_str());
            sync_folder(mhl_folder);
            return fail(std::move(chain).error());
        }
        return WrittenGeneration{number, name, c4};
    }
}

}  // namespace

// All checks come before the first change, so a refusal leaves manifest and chain as they were. A
// repeated call after an interrupted one picks up what is left: a manifest or an entry that is
// already gone is no error.
Result<void> remove_generation(const fs::path& destination_in, const WrittenGeneration& generation) {
    const fs::path destination = absolute_destination(destination_in);
    const fs::path mhl_folder = destination / mhl_folder_name;
    const fs::path chain_path = mhl_folder / mhl_chain_file_name;
    const fs::path manifest = mhl_folder / generation.file_name;
    // The name is joined to the ascmhl folder and later unlinked, so it has to be a single
    // component that cannot lead elsewhere.
    if (!is_safe_mhl_path(generation.file_name) || generation.file_name.find('/') != std::string::npos)
        return fail(refused("not the name of a manifest: " + utf8_lossy(generation.file_name)));
    struct stat st {};
    if (::stat(mhl_folder.c_str(), &st) != 0) {
        // Without a history folder there is nothing to undo, which counts as success. This is
        // settled before locking because the lock has to open the folder.
        if (errno == ENOENT) return {};
        return fail(Error::io(errno, mhl_folder));
    }
    MhlFolderLock lock = VESK_TRY(MhlFolderLock::acquire(mhl_folder));
    const MhlHistory history = VESK_TRY(load_mhl_history(destination));

    // Generations can be undone only from the newest backwards. The manifests and the chain are
    // both searched, since either may name a later generation that the other lacks.
    for (const MhlGeneration& other : history.generations)
        if (other.number > generation.number)
            return fail(refused("ascmhl/" + utf8_lossy(other.file_name) + " was written after ascmhl/" +
                                utf8_lossy(generation.file_name) + " in " + shown(destination) +
                                "; undo that generation first"));
    for (const MhlChainEntry& other : history.chain)
        if (other.sequence_number > generation.number)
            return fail(refused("ascmhl/" + utf8_lossy(other.path) + " was written after ascmhl/" +
                                utf8_lossy(generation.file_name) + " in " + shown(destination) +
                                "; undo that generation first"));

    auto bytes = read_text_file(manifest);
    // A manifest that is already gone is accepted; its chain entry may still need removing.
    if (!bytes && bytes.error().os_error() != ENOENT) return fail(std::move(bytes).error());
    // The bytes on the drive are hashed afresh, so a manifest edited or replaced since it was
    // written is not deleted.
    if (bytes && c4_id_of(*bytes) != generation.c4)
        return fail(refused("ascmhl/" + utf8_lossy(generation.file_name) + " in " + shown(destination) +
                            " is not the manifest this run wrote (its C4 id differs); it was left in place"));

    const MhlChainEntry entry{generation.number, generation.file_name, generation.c4};
    // Uses the same test as chain_without, number and path, so the chain is rewritten only when an
    // entry will really go.
    const bool listed = std::ranges::find_if(history.chain, [&](const MhlChainEntry& e) {
                            return e.sequence_number == entry.sequence_number && e.path == entry.path;
                        }) != history.chain.end();
    if (listed) {
        const std::string old_chain = VESK_TRY(read_text_file(chain_path));
        const std::string chain = VESK_TRY(chain_without(old_chain, entry, chain_path));
        // The chain is replaced before the manifest is unlinked. If the run stops in between, the
        // next call finds the entry gone, skips this block and deletes the manifest.
        VESK_TRY_VOID(replace_file_durably(chain_path, chain));
    }
    if (bytes && ::unlink(manifest.c_str()) != 0 && errno != ENOENT) return fail(Error::io(errno, manifest));

    // A history this generation began goes altogether, so the undo leaves the drive as it was.
    const bool others = std::ranges::any_of(history.generations, [&](const MhlGeneration& g) {
        return g.file_name != generation.file_name;
    }) || history.chain.size() > (listed ? 1u : 0u);
    if (!others) {
        ::unlink(chain_path.c_str());
        if (::rmdir(mhl_folder.c_str()) == 0) sync_folder(destination);
    }
    sync_folder(mhl_folder);
    return {};
}

}  // namespace vesk::offload
