// Placeholder so dependants link while the reader is being written; removed when it lands.
#include "core/mxf/regxml/regxml_writer.h"

namespace vesk::regxml {

// make_shared below needs complete types and the header only declares this one, so both classes
// get an empty definition here.
class Dictionary {};
class LabelsRegister {};

// Reports zero bytes and leaves the caller's buffer untouched; skip reports success without
// moving.
std::expected<std::size_t, std::string> FdReader::read(void*, std::size_t) { return 0; }
std::expected<void, std::string> FdReader::skip(std::uint64_t) { return {}; }
std::expected<std::size_t, std::string> MemoryReader::read(void*, std::size_t) { return 0; }
std::expected<void, std::string> MemoryReader::skip(std::uint64_t) { return {}; }

std::expected<std::shared_ptr<const Dictionary>, std::string> build_dictionary(std::string_view,
                                                                               std::string_view,
                                                                               std::string_view) {
    // The register texts are ignored; callers get success and an empty object, not a null pointer.
    return std::make_shared<const Dictionary>();
}
std::expected<std::shared_ptr<const LabelsRegister>, std::string> build_labels(std::string_view) {
    return std::make_shared<const LabelsRegister>();
}
std::optional<std::string> label_symbol(const LabelsRegister&, std::string_view) { return std::nullopt; }
std::expected<void, std::string> write_regxml(ByteReader&, const Dictionary&, std::string&) {
    // Each conversion ends in this error, with the output string left as it was.
    return std::unexpected<std::string>("reader not built yet");
}

}  // namespace vesk::regxml
