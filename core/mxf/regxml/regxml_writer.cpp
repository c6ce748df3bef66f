#include "core/mxf/regxml/regxml_writer.h"

#include "core/mxf/regxml/header_metadata.h"
#include "core/mxf/regxml/regxml_document.h"

namespace vesk::regxml {

std::expected<void, std::string> write_regxml(ByteReader& in, const Dictionary& dictionary, std::string& out) {
    auto header = read_header_metadata(in);
    if (!header) return std::unexpected(header.error());
    return write_document(*header, dictionary, out);
}

}  // namespace vesk::regxml
