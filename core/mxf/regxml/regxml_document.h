#pragma once
// Writing header metadata, already read, as a RegXML document.
#include <expected>
#include <string>

#include "core/mxf/regxml/dictionary.h"
#include "core/mxf/regxml/header_metadata.h"

namespace vesk::regxml {

// Deeper object nesting than this is left out of the document; real headers nest about ten
// levels (Preface → … → descriptor → sub-descriptor).
inline constexpr int kMaxDepth = 64;
// A document larger than this is refused rather than built.
inline constexpr std::size_t kMaxDocumentBytes = 64u << 20;

// The escape attribute's namespace, declared on the root.
inline constexpr const char* kRegNamespace = "http://www.smpte-ra.org/schemas/2001-1b/2013/metadict";

// Appends the document rooted at the Preface to `out`.
std::expected<void, std::string> write_document(const HeaderMetadata& header, const Dictionary& dictionary,
                                                std::string& out);

}  // namespace vesk::regxml
