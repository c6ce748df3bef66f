/*
 * Reads the header metadata first and writes the document only if that succeeds, so a read error
 * leaves `out` as it was.
 */
#include "core/mxf/regxml/regxml_writer.h"
#include "core/result.h"

#include "core/mxf/regxml/header_metadata.h"
#include "core/mxf/regxml/regxml_document.h"

namespace vesk::regxml {

Result<void> write_regxml(ByteReader& in, const Dictionary& dictionary, std::string& out) {
    auto header = read_header_metadata(in);
    if (!header) return fail(std::move(header).error());
    return write_document(*header, dictionary, out);
}

}  // namespace vesk::regxml
