#pragma once
// Reading one OP-Atom file: its header metadata in the form of a RegXML document (through the
// platform reader and the shared dictionary), interpreted into MxfMetadata, plus the track from
// its file name. The document's text is written only when asked for (header_regxml).
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "core/mxf/listed_file.h"
#include "core/mxf/mxf_file.h"
#include "core/mxf/mxf_metadata.h"
#include "core/result.h"

namespace vesk {

// The whole extraction of one file. Errors: Io (size, open), MxfNative (dictionary, reader,
// RegXML), MissingField "PackageName", MetadataParse (file name not UTF-8, no track in it).
Result<MxfFile> extract_metadata_native(const std::filesystem::path& path);

// extract_metadata_native for a path a folder walk has just listed as a regular file: one open
// and one fstat, without asking what the path is first (the descriptor is still refused unless
// it is a regular file, with the same text). Same results and failure texts.
Result<MxfFile> extract_listed_file(const std::filesystem::path& path);
// The same for the file at path opened earlier (ListedFile::open).
Result<MxfFile> extract_listed_file(const std::filesystem::path& path, ListedFile file);

// The RegXML document of the file's header metadata, as the reader writes it. Errors: Io when
// the file cannot be opened, MxfNative for the dictionary and the reader.
Result<std::string> header_regxml(const std::filesystem::path& path);

// Interprets a RegXML document; `file_size` (bytes) feeds the bit-rate estimate.
Result<MxfMetadata> parse_regxml(std::string_view xml, std::uint64_t file_size);

// How the header metadata reaches the interpretation. Direct: the elements of the RegXML
// document are handed over straight from the parsed header sets (what extraction does).
// ThroughRegXml: the document is written as text and read back, the reference the direct
// route must agree with field by field, failures included.
enum class HeaderRoute { Direct, ThroughRegXml };

// extract_metadata_native by the chosen route.
Result<MxfFile> extract_metadata_by(const std::filesystem::path& path, HeaderRoute route);

// The metadata of a file's bytes (held in memory) by the chosen route.
Result<MxfMetadata> header_metadata_by(std::string_view bytes, std::uint64_t file_size, HeaderRoute route);

}  // namespace vesk
