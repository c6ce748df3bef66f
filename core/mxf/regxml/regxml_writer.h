#pragma once
// Header metadata of an MXF file as a RegXML document. The reader reads only the header
// partition (partition pack, primer, sets up to HeaderByteCount), never essence, and survives
// hostile input: every failure is a message, never a crash or an unbounded allocation.
#include "core/result.h"
#include <string>

#include "core/mxf/regxml/byte_reader.h"

namespace vesk::regxml {

// The metadata dictionary built from the Elements, Groups and Types registers (dictionary.h).
class Dictionary;

// Converts the header metadata read from `in` into a RegXML document appended to `out`.
// The error is the reader's message (the caller adds its own prefix).
Result<void> write_regxml(ByteReader& in, const Dictionary& dictionary,
                                              std::string& out);

}  // namespace vesk::regxml
