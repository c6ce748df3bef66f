// Values whose register entry and stored form differ, written as ST 2001-1 and an independent
// reader write them: product versions, identifiers stored as plain UUIDs, indirect values,
// weak references to packages, the byte order.
#include <gtest/gtest.h>

#include "tests/core/regxml/regxml_test_support.h"
#include "tests/support/test_support.h"

namespace vesk::regxml::test {
namespace {

using namespace std::string_literals;

namespace g {
// In register form with 7f as sixth byte, as local_set() expects it.
constexpr std::string_view identification = "060e2b34.027f0101.0d010101.01013000";
constexpr std::string_view tagged_value = "060e2b34.027f0101.0d010101.01013f00";
}  // namespace g

// A UUID whose first byte has its high bit set: read as an AUID it would be taken for a
// byte-swapped one.
const std::string kGeneration = "\xad\xab\x44\x24\x2f\x25\x4d\xc7\x92\xff\x00\x0c\x00\x00\x00\x01"s;
const std::string kProduct = "\x3a\x4f\x1c\x2d\x5e\x60\x4a\x7b\x8c\x9d\xae\xbf\xc0\xd1\xe2\xf3"s;
// 13 + 16 + 3 bytes make the 32 of a UMID. The repeated 5c and the 01 02 03 at the end make a
// shifted or shortened value easy to spot. The s suffix matters because the literals contain zero
// bytes.
const std::string kUmid = "\x06\x0a\x2b\x34\x01\x01\x01\x05\x01\x01\x0d\x00\x13"s + std::string(16, '\x5c') + "\x01\x02\x03"s;

// The counterpart of utf16() with the low byte first: u'P' becomes 50 00 instead of 00 50.
std::string utf16le(std::u16string_view s) {
    std::string out;
    for (char16_t c : s) {
        out += static_cast<char>(c & 0xff);
        out += static_cast<char>(c >> 8);
    }
    return out;
}

// The UTF16String type label, 060e2b34.01040101.01100200.00000000, as writers store it in an
// indirect value.
const std::string kUtf16Label = "\x06\x0e\x2b\x34\x01\x04\x01\x01\x01\x10\x02\x00\x00\x00\x00\x00"s;
// The two eight-byte halves change places, so the stored form starts with 01 10 02 00 and 06 0e 2b
// 34 follows in the middle.
const std::string kUtf16Swapped = kUtf16Label.substr(8) + kUtf16Label.substr(0, 8);
// Besides the swap, the leading field is stored little-endian: 01 10 02 00 turns into 00 02 10 01.
// The other fields of that half are zero and look the same either way; the half with 06 0e 2b 34
// is kept as it is.
const std::string kUtf16SwappedLittle = "\x00\x02\x10\x01\x00\x00\x00\x00"s + kUtf16Label.substr(0, 8);

// Five 16-bit numbers, 10 bytes in all, with the build type as wide as the others.
std::string version(std::uint16_t major, std::uint16_t minor, std::uint16_t tertiary, std::uint16_t patch,
                    std::uint16_t build) {
    return be16(major) + be16(minor) + be16(tertiary) + be16(patch) + be16(build);
}

// What a test adds to the minimal file of header(). Members left out of a designated initializer
// stay empty, so each test names just the properties it is about.
struct Sample {
    std::vector<Property> preface;
    std::vector<Property> identification;
    std::vector<Property> package;
    std::vector<std::string> tagged_values;  // Indirect values, one TaggedValue set each
};

// Links the sets by fixed numbers: uid(1) is the preface, 2 the content storage, 3 the material
// package, 7 the identification and 20 upwards the tagged values. A test refers to a set by the
// same number, and one outside these, such as 99, points at nothing.
std::string header(const Sample& s) {
    // Tags such as 0x3b06 are not among the primer entries mxf() writes, and none are added here,
    // so the expected elements depend on the conversion knowing these tags without the primer.
    std::vector<Property> preface = {{tags::instance_uid, uid(1)}, {tags::content_storage, uid(2)},
                                     {0x3b06, batch({uid(7)}, 16)}};
    // A test's properties go behind the fixed ones in the order given, which the element order
    // test relies on.
    preface.insert(preface.end(), s.preface.begin(), s.preface.end());
    std::vector<Property> identification = {{tags::instance_uid, uid(7)}};
    identification.insert(identification.end(), s.identification.begin(), s.identification.end());
    std::vector<std::string> value_uids;
    std::string values;
    for (std::size_t i = 0; i < s.tagged_values.size(); ++i) {
        value_uids.push_back(uid(20 + static_cast<int>(i)));
        values += local_set(g::tagged_value, {{tags::instance_uid, value_uids.back()},
                                              {0x5001, utf16(u"Path")},
                                              {0x5003, s.tagged_values[i]}});
    }
    std::vector<Property> package = {{tags::instance_uid, uid(3)}, {tags::package_id, kUmid},
                                     {tags::package_name, utf16(u"Clip")}};
    // Without tagged values the property is left out altogether, so the other tests do not carry
    // an empty batch.
    if (!value_uids.empty()) package.push_back({0x4406, batch(value_uids, 16)});
    package.insert(package.end(), s.package.begin(), s.package.end());
    // The sets are joined into a single string, so mxf() puts fill after the last one only and the
    // sets follow one another directly.
    return mxf({local_set(groups::preface, preface) + local_set(g::identification, identification) +
                local_set(groups::content_storage, {{tags::instance_uid, uid(2)}, {tags::packages, batch({uid(3)}, 16)}}) +
                local_set(groups::material_package, package) + values});
}

// A failed assertion leaves this helper but not the calling test. The test then goes on with an
// empty or partial document, where lookups give null nodes and empty text, not a crash.
void convert_ok(const Sample& s, Converted& c) {
    convert_bytes(header(s), c);
    ASSERT_TRUE(c.ok) << c.error;
    ASSERT_TRUE(c.well_formed) << c.xml;
}

// Text nodes would appear as empty names, so comparing the list also shows that there is no stray
// text between the elements.
std::vector<std::string> child_names(pugi::xml_node n) {
    std::vector<std::string> names;
    for (pugi::xml_node child : n.children()) names.emplace_back(local(child));
    return names;
}

TEST(RegxmlStoredForms, ProductVersionsWithSixteenBitBuildType) {
    Converted c;
    convert_ok({.identification = {{0x3c03, version(1, 2, 3, 4, 1)}, {0x3c07, version(59, 27, 100, 0, 0)}}}, c);
    pugi::xml_node application = find(c.doc, "ApplicationVersion");
    ASSERT_TRUE(application) << c.xml;
    EXPECT_EQ(child_names(application),
              (std::vector<std::string>{"Major", "Minor", "Tertiary", "PatchLevel", "BuildType"}));
    EXPECT_EQ(child_text(application, "Major"), "1");
    EXPECT_EQ(child_text(application, "PatchLevel"), "4");
    EXPECT_EQ(child_text(application, "BuildType"), "VersionReleased");
    pugi::xml_node toolkit = find(c.doc, "ToolkitVersion");
    ASSERT_TRUE(toolkit) << c.xml;
    EXPECT_EQ(child_text(toolkit, "Tertiary"), "100");
    EXPECT_EQ(child_text(toolkit, "BuildType"), "VersionUnknown");
    // A record of any other size still does not fit and is left out.
    Converted short_record;
    // Nine of the ten bytes. convert_ok() also requires that the rest of the file still converts.
    convert_ok({.identification = {{0x3c03, version(1, 2, 3, 4, 1).substr(0, 9)}}}, short_record);
    EXPECT_FALSE(find(short_record.doc, "ApplicationVersion")) << short_record.xml;
}

TEST(RegxmlStoredForms, GenerationAndProductIdentifiersArePlainUuids) {
    Converted c;
    // The same bytes go into the identification and the package, so both properties have to give
    // the same text.
    convert_ok({.identification = {{0x3c09, kGeneration}, {0x3c05, kProduct}}, .package = {{0x0102, kGeneration}}}, c);
    pugi::xml_node identification = find(c.doc, "Identification");
    // The bytes appear in stored order. Swapping the halves would give
    // 92ff000c-0000-0001-adab-44242f254dc7 instead.
    EXPECT_EQ(child_text(identification, "GenerationID"), "urn:uuid:adab4424-2f25-4dc7-92ff-000c00000001");
    EXPECT_EQ(child_text(identification, "ApplicationProductID"), "urn:uuid:3a4f1c2d-5e60-4a7b-8c9d-aebfc0d1e2f3");
    EXPECT_EQ(child_text(find(c.doc, "MaterialPackage"), "LinkedGenerationID"),
              "urn:uuid:adab4424-2f25-4dc7-92ff-000c00000001");
}

TEST(RegxmlStoredForms, IndirectValuesByTheirActualType) {
    // U+00EF is outside ASCII, so a wrong byte order or a missing conversion to UTF-8 shows in the
    // text: it is stored as 00 ef or ef 00 and expected as c3 af.
    const std::u16string path = u"C:\\Media\\Cl\u00efp 1.mov";
    struct Case {
        const char* what;
        std::string value;
    };
    // Each value is one byte for the byte order, 'L' or 'B', then 16 bytes of label, then the
    // text. The first also ends in a 16-bit zero, which must not reach the XML.
    const Case cases[] = {
        {"little-endian, label halves swapped, fields little-endian", "L"s + kUtf16SwappedLittle + utf16le(path) + "\0\0"s},
        {"big-endian, label halves swapped", "B"s + kUtf16Swapped + utf16(path)},
        {"big-endian, label as is", "B"s + kUtf16Label + utf16(path)},
    };
    for (const Case& k : cases) {
        Converted c;
        convert_ok({.tagged_values = {k.value}}, c);
        pugi::xml_node tagged = find(c.doc, "TaggedValue");
        ASSERT_TRUE(tagged) << k.what << "\n" << c.xml;
        EXPECT_EQ(child_names(tagged), (std::vector<std::string>{"InstanceID", "Tag", "IndirectValue"})) << k.what;
        pugi::xml_node value = find(tagged, "IndirectValue");
        EXPECT_STREQ(value.text().get(), "C:\\Media\\Cl\xc3\xafp 1.mov") << k.what;
        EXPECT_STREQ(value.attribute("reg:actualType").value(), "UTF16String") << k.what;
    }
    // A label that names no type: the bytes in hex, as before.
    Converted unknown;
    // 1 + 16 + 2 bytes give 38 hex digits. The dump starts with 42, the 'B' itself, so nothing of
    // the stored value is lost.
    const std::string odd = "B"s + std::string(16, '\x11') + "\x01\x02"s;
    convert_ok({.tagged_values = {odd}}, unknown);
    EXPECT_EQ(child_text(find(unknown.doc, "TaggedValue"), "IndirectValue"),
              "42111111111111111111111111111111110102");
}

TEST(RegxmlStoredForms, PrimaryPackageIsTheReferencedPackagesUmid) {
    Converted c;
    // uid(3) is the InstanceUID of the material package, while the expected text is its kUmid: the
    // reference is followed and replaced by the identifier of the package.
    convert_ok({.preface = {{0x3b08, uid(3)}}}, c);
    EXPECT_EQ(child_text(c.doc.document_element(), "PrimaryPackage"),
              "urn:smpte:umid:060a2b34.01010105.01010d00.135c5c5c.5c5c5c5c.5c5c5c5c.5c5c5c5c.5c010203");
    // A reference to a set without an identifier of its own names the set's InstanceUID; one to
    // nothing in the file is written as the AUID it holds.
    Converted storage, dangling;
    // uid(2) is the content storage, which has no package identifier.
    convert_ok({.preface = {{0x3b08, uid(2)}}}, storage);
    convert_ok({.preface = {{0x3b08, uid(99)}}}, dangling);
    EXPECT_EQ(child_text(storage.doc.document_element(), "PrimaryPackage"),
              child_text(find(storage.doc, "ContentStorage"), "InstanceID"));
    // Searching backwards from position 0 can match only at the start, so this asks for a URN
    // without fixing its exact form.
    EXPECT_EQ(child_text(dangling.doc.document_element(), "PrimaryPackage").rfind("urn:", 0), 0u);
}

TEST(RegxmlStoredForms, ByteOrderBySymbol) {
    // 4d 4d and 49 49 have symbols. Any value without one falls back to its number, here 0x0102 =
    // 258.
    for (const auto& [bytes, text] : {std::pair{"\x4d\x4d"s, "BigEndian"}, std::pair{"\x49\x49"s, "LittleEndian"},
                                      std::pair{"\x01\x02"s, "258"}}) {
        Converted c;
        convert_ok({.preface = {{0x3b01, bytes}}}, c);
        EXPECT_EQ(child_text(c.doc.document_element(), "ByteOrder"), text);
    }
}

TEST(RegxmlStoredForms, ElementOrderOfThePrefaceIsTheFilesOrder) {
    Converted c;
    // The tags are given in descending order on purpose: sorting by tag would put ByteOrder,
    // 0x3b01, before PrimaryPackage, 0x3b08.
    convert_ok({.preface = {{0x3b08, uid(3)}, {0x3b01, "\x4d\x4d"s}}}, c);
    EXPECT_EQ(child_names(c.doc.document_element()),
              (std::vector<std::string>{"InstanceID", "ContentStorageObject", "IdentificationList", "PrimaryPackage",
                                        "ByteOrder"}));
}

}  // namespace
}  // namespace vesk::regxml::test
