#pragma once
// Shared pieces of the RegXML tests: the dictionary from the embedded registers, conversion of
// bytes or files to a parsed document, and a small builder of hand-made MXF headers.
#include <pugixml.hpp>

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "core/mxf/regxml/klv.h"
#include "core/mxf/regxml/dictionary.h"
#include "core/mxf/regxml/labels_register.h"
#include "core/mxf/regxml/regxml_writer.h"

namespace vesk::regxml::test {

const Dictionary& dictionary();
const LabelsRegister& labels();

struct Converted {
    bool ok = false;
    std::string error;  // when !ok
    std::string xml;
    pugi::xml_document doc;  // parsed xml, when ok
    bool well_formed = false;
};
void convert_bytes(std::string_view bytes, Converted& into);
void convert_file(const std::filesystem::path& file, Converted& into);

// Local name of an element ("r7:PackageName" → "PackageName").
std::string_view local(pugi::xml_node n);
// First descendant with the local name, in document order.
pugi::xml_node find(pugi::xml_node from, std::string_view name);
// All descendants with the local name, in document order.
std::vector<pugi::xml_node> find_all(pugi::xml_node from, std::string_view name);
// Text of the first child element with the local name ("" when none).
std::string child_text(pugi::xml_node n, std::string_view name);
// Deepest element nesting below n.
int depth(pugi::xml_node n);

// Bytes of hand-made MXF.
Ul ul(std::string_view urn);               // from "060e2b34.01010101.01011502.00000000"
std::string bytes(const Ul& u);
std::string be16(std::uint16_t v);
std::string be32(std::uint32_t v);
std::string be64(std::uint64_t v);
std::string uid(int n);                    // a 16-byte InstanceUID
std::string utf16(std::u16string_view s);  // big-endian code units
std::string batch(const std::vector<std::string>& items, std::uint32_t item_size);
std::string ber(std::uint64_t length);     // long form, 4 bytes of length
std::string klv(const Ul& key, std::string_view value);

struct Property {
    std::uint16_t tag;
    std::string value;
};
// A local set of the group (register form, e.g. "060e2b34.027f0101.0d010101.01012f00").
std::string local_set(std::string_view group, const std::vector<Property>& properties);

struct MxfOptions {
    std::string run_in;
    bool primer = true;
    std::optional<std::uint64_t> header_byte_count;  // default: the real size
    std::string after_header;                         // essence or other KLV after the header
};
// Header partition pack, fill, primer (the standard labels of the tags the tests use plus
// `extra_primer`) and the given sets.
std::string mxf(const std::vector<std::string>& sets, const MxfOptions& options = {},
                const std::vector<std::pair<std::uint16_t, std::string>>& extra_primer = {});

// Group keys and static tags used by the tests.
namespace groups {
inline constexpr std::string_view preface = "060e2b34.027f0101.0d010101.01012f00";
inline constexpr std::string_view content_storage = "060e2b34.027f0101.0d010101.01011800";
inline constexpr std::string_view material_package = "060e2b34.027f0101.0d010101.01013600";
inline constexpr std::string_view source_package = "060e2b34.027f0101.0d010101.01013700";
inline constexpr std::string_view sequence = "060e2b34.027f0101.0d010101.01010f00";
inline constexpr std::string_view timecode = "060e2b34.027f0101.0d010101.01011400";
inline constexpr std::string_view cdci = "060e2b34.027f0101.0d010101.01012800";
}  // namespace groups

namespace tags {
inline constexpr std::uint16_t instance_uid = 0x3c0a;
inline constexpr std::uint16_t content_storage = 0x3b03;
inline constexpr std::uint16_t operational_pattern = 0x3b09;
inline constexpr std::uint16_t file_last_modified = 0x3b02;
inline constexpr std::uint16_t packages = 0x1901;
inline constexpr std::uint16_t package_id = 0x4401;
inline constexpr std::uint16_t package_name = 0x4402;
inline constexpr std::uint16_t component_objects = 0x1001;
inline constexpr std::uint16_t component_length = 0x0202;
inline constexpr std::uint16_t start_timecode = 0x1501;
inline constexpr std::uint16_t frames_per_second = 0x1502;
inline constexpr std::uint16_t drop_frame = 0x1503;
inline constexpr std::uint16_t sample_rate = 0x3001;
inline constexpr std::uint16_t frame_layout = 0x320c;
inline constexpr std::uint16_t picture_compression = 0x3201;
inline constexpr std::uint16_t essence_description = 0x4701;
}  // namespace tags

}  // namespace vesk::regxml::test
