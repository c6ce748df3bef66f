#pragma once
// The chain of an ASC MHL history, ascmhl/ascmhl_chain.xml: one entry per generation with the
// manifest's file name and the C4 id of its exact bytes, so that a manifest changed after it
// was written shows.
//
//   <ascmhldirectory xmlns="urn:ASC:MHL:DIRECTORY:v2.0">
//     <hashlist sequencenr="1"><path>0001_D1_2024-03-14_102233Z.mhl</path><c4>c4…</c4></hashlist>
//   </ascmhldirectory>
//
// Entries other tools wrote are kept as they are when one is added or removed.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"

namespace vesk::offload {

inline constexpr std::string_view mhl_folder_name = "ascmhl";
inline constexpr std::string_view mhl_chain_file_name = "ascmhl_chain.xml";
inline constexpr std::string_view mhl_chain_namespace = "urn:ASC:MHL:DIRECTORY:v2.0";

struct MhlChainEntry {
    unsigned long sequence_number = 0;
    std::string path;  // the manifest's file name in the ascmhl folder
    std::string c4;    // empty when the entry holds no C4 id

    bool operator==(const MhlChainEntry&) const = default;
};

// The entries of a chain document; a document that is not well-formed XML is refused with a
// text that names `shown`.
Result<std::vector<MhlChainEntry>> parse_chain(std::string_view xml, const std::filesystem::path& shown);

// A chain of no generations, the one a new history begins with.
std::string empty_chain_xml();

// The chain document `xml` (empty: a new chain) with `entry` added at its end.
Result<std::string> chain_with(std::string_view xml, const MhlChainEntry& entry, const std::filesystem::path& shown);

// The chain document without the entry of that sequence number and path.
Result<std::string> chain_without(std::string_view xml, const MhlChainEntry& entry,
                                  const std::filesystem::path& shown);

}  // namespace vesk::offload
