/*
 * Builds a folder's history in memory: it lists the manifests, reads the chain, then replays the
 * manifests from oldest to newest so that a later good hash overwrites an earlier one. That order
 * is essential, because take_manifest compares no generation numbers and relies on the sort in
 * list_generations. What cannot be read or parsed ends the load, while unsafe paths and
 * disagreements with the chain go into `problems` and loading continues. The lookups on MhlHistory
 * work on the finished result without touching the disk.
 */
#include "core/offload/mhl_history.h"

#include <dirent.h>

#include <algorithm>
#include <cerrno>
#include <charconv>

#include "core/offload/c4_id.h"
#include "core/offload/mhl_path.h"
#include "core/offload/mhl_xml.h"
#include "core/utf8.h"

namespace vesk::offload {

namespace fs = std::filesystem;

// Both lists count, since the chain can name a manifest that is gone from the folder: with files 1
// and 2 but a chain reaching 3 the result is 3, so a number already used is not taken for free.
unsigned long MhlHistory::newest_number() const {
    unsigned long newest = 0;
    for (const auto& g : generations) newest = std::max(newest, g.number);
    for (const auto& e : chain) newest = std::max(newest, e.sequence_number);
    return newest;
}

// The pointer leads into `files` and holds only while that entry stays in the map.
const MhlRecordedFile* MhlHistory::find(std::string_view path) const {
    auto it = files.find(path);
    return it == files.end() ? nullptr : &it->second;
}

// nullopt stands for two cases, a file the history does not know and a known file without a good
// hash in this format; find tells them apart.
std::optional<std::string> MhlHistory::recorded(std::string_view path, HashFormat format) const {
    const MhlRecordedFile* file = find(path);
    if (!file) return std::nullopt;
    for (const auto& h : file->hashes)
        if (h.format == format) return h.value;
    return std::nullopt;
}

std::optional<unsigned long> generation_number_of(std::string_view name) {
    if (!name.ends_with(".mhl") || name.starts_with("._")) return std::nullopt;
    name.remove_suffix(4);
    // Without a '_' find returns npos, which min cuts to the name's length: "0012" gives 4 digits,
    // "0012_D1" also 4, and "12_D1" gives 2 and is refused.
    const std::size_t digits = std::min(name.find('_'), name.size());
    if (digits < 4 || !std::all_of(name.begin(), name.begin() + digits, [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    if (digits < name.size() && digits + 1 == name.size()) return std::nullopt;  // "0001_.mhl"
    unsigned long number = 0;
    // A run of digits too long for unsigned long fails here, so such a name is passed over rather
    // than given a wrong number.
    if (std::from_chars(name.data(), name.data() + digits, number).ec != std::errc{}) return std::nullopt;
    return number;
}

namespace {

// The names of the manifests in the ascmhl folder, or nullopt when there is no such folder.
Result<std::optional<std::vector<MhlGeneration>>> list_generations(const fs::path& mhl_folder) {
    DIR* dir = ::opendir(mhl_folder.c_str());
    if (!dir) {
        // A missing folder is kept apart from a folder without manifests, which yields an empty
        // vector; for the latter the chain is still read.
        if (errno == ENOENT) return std::optional<std::vector<MhlGeneration>>{};
        return fail(Error::io(errno, mhl_folder));
    }
    std::vector<MhlGeneration> generations;
    while (const dirent* entry = ::readdir(dir))
        if (auto number = generation_number_of(entry->d_name)) generations.push_back({*number, entry->d_name});
    ::closedir(dir);
    // readdir promises no order, so it is made here. Two manifests with the same number are
    // ordered by name, which keeps the replay, and so the winning hash, the same on every load.
    std::ranges::sort(generations, [](const auto& a, const auto& b) {
        return a.number != b.number ? a.number < b.number : a.file_name < b.file_name;
    });
    return std::optional(std::move(generations));
}

std::string shown_name(const MhlGeneration& g) { return "ascmhl/" + utf8_lossy(g.file_name); }

// A recorded hash as Vesk computes it: without the white space around it, and hex in lower
// case (C4 ids are base 58, where case matters).
std::string normalized_value(HashFormat format, std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    // Text of white space alone becomes an empty value; past this check find_last_not_of is
    // certain to find something.
    if (first == std::string_view::npos) return {};
    text = text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
    std::string value(text);
    if (format != HashFormat::c4)
        for (char& c : value)
            if (c >= 'A' && c <= 'F') c = static_cast<char>(c - 'A' + 'a');
    return value;
}

// Adds one manifest's hashes to the history, the newest generation last.
void take_manifest(MhlHistory& history, const MhlGeneration& generation, const pugi::xml_node& root) {
    // The patterns are replaced, not merged, and only by a manifest that has an <ignore> element;
    // one without it leaves the earlier generation's patterns standing.
    if (auto ignore = child_named(child_named(root, "processinfo"), "ignore")) {
        history.ignore_patterns.clear();
        for (pugi::xml_node pattern : ignore.children())
            if (local_name(pattern) == "pattern") history.ignore_patterns.emplace_back(pattern.text().as_string());
    }
    for (pugi::xml_node hash : child_named(root, "hashes").children()) {
        if (local_name(hash) != "hash") continue;  // directory hashes say nothing of a file's bytes
        const pugi::xml_node path_node = child_named(hash, "path");
        const std::string path = path_node.text().as_string();
        // Checked before the path becomes a key, so `files` holds only paths inside the folder.
        if (!is_safe_mhl_path(path)) {
            history.problems.push_back(shown_name(generation) + " names a path outside the folder, not checked: " +
                                       utf8_lossy(path));
            continue;
        }
        // The entry is made even if no hash below is taken, so a file with nothing but failed
        // hashes is still known to find.
        MhlRecordedFile& file = history.files[path];
        if (auto size = path_node.attribute("size")) file.size = size.as_ullong();
        for (pugi::xml_node element : hash.children()) {
            if (element.type() != pugi::node_element) continue;
            const std::string_view name = local_name(element);
            // Any other element is taken for a hash named after its format, so non-hash children
            // have to be listed here.
            if (name == "path" || name == "previousPath" || name == "metadata") continue;
            // Skipped before the format is looked at: an xxh64 from generation 1 that failed in
            // generation 2 keeps its value and its generation number 1.
            if (std::string_view(element.attribute("action").as_string()) == "failed") continue;
            const auto format = parse_hash_format(name);
            if (!format) {
                if (std::ranges::find(file.other_formats, name) == file.other_formats.end())
                    file.other_formats.emplace_back(name);
                continue;
            }
            MhlRecordedHash recorded{*format, normalized_value(*format, element.text().as_string()),
                                     generation.number};
            // At most one hash per format is kept. Replacing it in place leaves the order by
            // format intact, so only an added one needs the sort.
            auto it = std::ranges::find(file.hashes, *format, &MhlRecordedHash::format);
            if (it != file.hashes.end()) {
                *it = std::move(recorded);
            } else {
                file.hashes.push_back(std::move(recorded));
                std::ranges::sort(file.hashes, {}, &MhlRecordedHash::format);
            }
        }
    }
}

}  // namespace

Result<MhlHistory> load_mhl_history(const fs::path& folder) {
    const fs::path mhl_folder = folder / mhl_folder_name;
    auto listed = VESK_TRY(list_generations(mhl_folder));
    MhlHistory history;
    if (!listed) return history;
    history.generations = std::move(*listed);

    const fs::path chain_path = mhl_folder / mhl_chain_file_name;
    auto chain_text = read_text_file(chain_path);
    if (chain_text) {
        history.chain = VESK_TRY(parse_chain(*chain_text, chain_path));
    } else if (chain_text.error().os_error() != ENOENT) {
        // Only a chain that does not exist is tolerated, and it counts as a problem only when
        // there are manifests it should have listed.
        return fail(std::move(chain_text).error());
    } else if (!history.generations.empty()) {
        history.problems.push_back("ascmhl/" + std::string(mhl_chain_file_name) + " is missing");
    }

    std::map<std::string, std::string> c4_of_manifest;
    for (const MhlGeneration& generation : history.generations) {
        const fs::path path = mhl_folder / generation.file_name;
        const std::string xml = VESK_TRY(read_text_file(path));
        // The id is taken from the same bytes that are parsed next, so the chain check and the
        // recorded hashes speak of one reading of the file.
        c4_of_manifest[generation.file_name] = c4_id_of(xml);
        pugi::xml_document document;
        VESK_TRY_VOID(load_xml(document, xml, path));
        take_manifest(history, generation, document.document_element());
    }
    // Compared after all manifests are read, because each entry is looked up by file name. An
    // entry without a C4 id is checked for presence only.
    for (const MhlChainEntry& entry : history.chain) {
        const std::string shown = "ascmhl/" + utf8_lossy(entry.path);
        auto it = c4_of_manifest.find(entry.path);
        if (it == c4_of_manifest.end())
            history.problems.push_back(shown + " is listed in the chain but missing");
        else if (!entry.c4.empty() && entry.c4 != it->second)
            history.problems.push_back(shown + " was changed after it was written (its C4 id differs from the chain's)");
    }
    return history;
}

}  // namespace vesk::offload
