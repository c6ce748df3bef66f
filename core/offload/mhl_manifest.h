#pragma once
// One generation of an ASC MHL history as a document: who wrote it (creatorinfo), what was done
// (processinfo: a transfer, and the patterns a check passes over), and one <hash> per file with
// its size, modification time and a hash per format, each marked as the first record of the
// file in this history (original) or as compared with an earlier one (verified, failed).
//
//   <hashlist version="2.0" xmlns="urn:ASC:MHL:v2.0">
//     <creatorinfo><creationdate>…Z</creationdate><hostname>…</hostname>
//       <tool version="0.1.0">Vesk</tool><comment>source: /media/CARD_01 …</comment></creatorinfo>
//     <processinfo><process>transfer</process><ignore><pattern>.DS_Store</pattern>…</ignore></processinfo>
//     <hashes><hash><path size="…" lastmodificationdate="…Z">Clips/A001C003.mxf</path>
//       <xxh64 action="original" hashdate="…Z">0123456789abcdef</xxh64></hash>…</hashes>
//   </hashlist>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/offload/hash_format.h"
#include "core/offload/utc_time.h"

namespace vesk::offload {

inline constexpr std::string_view mhl_namespace = "urn:ASC:MHL:v2.0";

enum class MhlAction { original, verified, failed };

std::string_view mhl_action_name(MhlAction action);
// "original", "verified", "failed"; the older "new" (a format added to a known file) reads as
// verified, which is what the reference tool turns it into.
std::optional<MhlAction> parse_mhl_action(std::string_view name);

struct MhlHash {
    HashFormat format;
    std::string value;
    MhlAction action = MhlAction::original;
    UtcSeconds hash_date{};
};

struct MhlFileEntry {
    std::string path;  // relative to the history's folder, '/' between components (mhl_path_text)
    std::uint64_t size = 0;
    UtcSeconds last_modification{};
    std::vector<MhlHash> hashes;  // written in manifest order of their formats
};

struct MhlManifest {
    UtcSeconds creation_date{};
    std::string host_name;
    std::string tool_name = "Vesk";
    std::string tool_version;
    std::string comment;
    std::string process = "transfer";
    std::vector<std::string> ignore_patterns;
    std::vector<MhlFileEntry> files;
};

// The manifest as an XML document, UTF-8, indented by two spaces. Every text is escaped; the
// caller has made sure paths and texts are UTF-8 (see mhl_path_text).
std::string manifest_xml(const MhlManifest& manifest);

}  // namespace vesk::offload
