#pragma once
// The metadata dictionary and the Labels register as one compact table of bytes: built from the
// register documents once, when the program is built, and read at start instead of the 5.6 MB of
// register XML. Reading the table is a copy of its entries into the dictionary's own structures,
// with no XML, no label text and no type resolution left to do.
#include <memory>
#include <string>
#include <string_view>

#include "core/mxf/regxml/dictionary.h"
#include "core/mxf/regxml/labels_register.h"
#include "core/result.h"

namespace vesk::regxml {

struct DictionaryHalves {
    std::shared_ptr<const Dictionary> dictionary;
    std::shared_ptr<const LabelsRegister> labels;
};

// The table of both halves. It holds integers in the byte order of the machine that wrote it,
// which is the machine the program is built for.
std::string write_dictionary_table(const Dictionary& dictionary, const LabelsRegister& labels);

// Both halves from a table; MxfNative "register table: …" when the table is not one this
// program wrote (another version, cut short, damaged).
Result<DictionaryHalves> read_dictionary_table(std::string_view table);

}  // namespace vesk::regxml
