// The text forms of typed values, directly and as they come out in a document.
#include <gtest/gtest.h>

#include "core/mxf/regxml/value_text.h"
#include "core/mxf/regxml/xml_text.h"
#include "tests/core/regxml/regxml_test_support.h"

namespace vesk::regxml::test {
namespace {

using namespace std::string_literals;

// Only a view of the string's bytes. A temporary passed here lives to the end of the full
// expression, which is long enough for the append call it is an argument of, but the pointer must
// not be stored.
const std::uint8_t* u8(const std::string& s) { return reinterpret_cast<const std::uint8_t*>(s.data()); }

// One conversion: write appends to the string it is given, and expected is the exact result in
// bytes. The name also becomes part of the test's name.
struct TextCase {
    const char* name;
    std::function<void(std::string&)> write;
    std::string expected;
};

const std::string kUl = bytes(ul("060e2b34.04010101.01030202.01000000"));
const std::string kUuid = "\x14\xd5\x1d\x6b\xc0\x5d\x4f\x06\x72\x7e\x3d\xd4\x9c\x8b\x20\x24"s;
// An RFC 4122 UUID (variant bits 10 in byte 8) as an AUID: its halves swapped, so the first
// byte has its high bit set.
const std::string kVariantUuid = "\x14\xd5\x1d\x6b\xc0\x5d\x4f\x06\xa2\x7e\x3d\xd4\x9c\x8b\x20\x24"s;
// Bytes 8 to 15 come first, so this begins with a2 where kVariantUuid begins with 14. It must be
// defined after kVariantUuid, as globals of one file are initialised in order of definition.
const std::string kSwappedUuid = kVariantUuid.substr(8) + kVariantUuid.substr(0, 8);

// Values with NUL bytes are written as "…"s literals, because a plain literal would be cut at the
// first NUL. In the timestamps the last byte counts units of 4 ms: 0x52 is 82, giving .328, while
// 0 leaves the fraction out. In the last case '$' is escaped as well, since it introduces the
// escapes and would otherwise be ambiguous to a reader.
const TextCase kTextCases[] = {
    {"ul", [](std::string& o) { append_ul(o, u8(kUl)); }, "urn:smpte:ul:060e2b34.04010101.01030202.01000000"},
    {"uuid", [](std::string& o) { append_uuid(o, u8(kUuid)); }, "urn:uuid:14d51d6b-c05d-4f06-727e-3dd49c8b2024"},
    {"auid holding a label", [](std::string& o) { append_auid(o, u8(kUl)); },
     "urn:smpte:ul:060e2b34.04010101.01030202.01000000"},
    {"auid holding a byte-swapped uuid", [](std::string& o) { append_auid(o, u8(kSwappedUuid)); },
     "urn:uuid:14d51d6b-c05d-4f06-a27e-3dd49c8b2024"},
    {"umid",
     [](std::string& o) {
         // 13 + 16 + 3 bytes make the 32 of a UMID. The uneven parts make the expected groups
         // cross their borders, so a misplaced dot or byte shows.
         std::string umid = "\x06\x0a\x2b\x34\x01\x01\x01\x05\x01\x01\x0d\x00\x13"s + std::string(16, '\xab') + "\x01\x02\x03"s;
         append_umid(o, u8(umid));
     },
     "urn:smpte:umid:060a2b34.01010105.01010d00.13ababab.abababab.abababab.abababab.ab010203"},
    {"timestamp with fraction", [](std::string& o) { append_timestamp(o, u8("\x07\xdf\x05\x13\x08\x34\x08\x52"s)); },
     "2015-05-19T08:52:08.328Z"},
    {"timestamp without fraction", [](std::string& o) { append_timestamp(o, u8("\x07\xe0\x01\x1b\x0f\x05\x1a\x00"s)); },
     "2016-01-27T15:05:26Z"},
    {"rational", [](std::string& o) { append_rational(o, 30000, 1001); }, "30000/1001"},
    {"negative rational", [](std::string& o) { append_rational(o, -1, 2); }, "-1/2"},
    {"utf16 stops at NUL",
     [](std::string& o) {
         // The full size is passed, including the text after the terminator, so the writer itself
         // has to stop at the NUL code unit.
         std::string s = utf16(u"Cam A") + "\0\0"s + utf16(u"junk");
         append_utf16(o, u8(s), s.size());
     },
     "Cam A"},
    {"utf16 surrogate pair",
     [](std::string& o) {
         // U+1F3AC is stored as the pair D83C DFAC and must become a single four-byte UTF-8
         // sequence, not two of three bytes.
         std::string s = utf16(u"a\U0001F3AC");
         append_utf16(o, u8(s), s.size());
     },
     "a\xf0\x9f\x8e\xac"},
    {"utf16 lone surrogates become U+FFFD",
     [](std::string& o) {
         // A high surrogate followed by an ordinary character, a low one with nothing before it to
         // pair with, and a high one at the very end. The x must survive: an unpaired surrogate
         // does not consume the unit after it.
         std::string s = "\xd8\x3c"s + utf16(u"x") + "\xdf\xac"s + "\xd8\x00"s;
         append_utf16(o, u8(s), s.size());
     },
     "\xef\xbf\xbdx\xef\xbf\xbd\xef\xbf\xbd"},
    {"utf16 odd trailing byte dropped",
     [](std::string& o) {
         // Five bytes: two whole code units and half of a third, which must be neither read as a
         // unit nor replaced by U+FFFD.
         std::string s = utf16(u"ab") + "\x00"s;
         append_utf16(o, u8(s), s.size());
     },
     "ab"},
    {"utf8 invalid sequences become U+FFFD",
     [](std::string& o) {
         // The text ends one byte short of a three-byte sequence, so the length has to be checked
         // before continuation bytes are read.
         std::string s = "ok\xc3\xa9\xff\xe2\x82"s;
         append_utf8(o, u8(s), s.size());
     },
     "ok\xc3\xa9\xef\xbf\xbd\xef\xbf\xbd"},  // 0xff, then the cut-short e2 82 as one
    // Found by fuzzing: F5-FF were taken for three-byte lead bytes.
    {"utf8 bytes that never start a sequence",
     [](std::string& o) {
         // Nine bytes, none of which can begin a valid sequence: ff, f5 and c0 are not lead bytes,
         // and 99, 80 and af are continuation bytes without one. Each is replaced separately.
         std::string s = "\xff\x99\x99\xf5\x80\x80\x80\xc0\xaf"s;
         append_utf8(o, u8(s), s.size());
     },
     [] {
         // Called on the spot to build the expected text, one three-byte U+FFFD for each input
         // byte, 27 bytes in all.
         std::string r;
         for (int i = 0; i < 9; ++i) r += "\xef\xbf\xbd";
         return r;
     }()},
    {"xml markup escaped", [](std::string& o) { append_xml_text(o, "a<b>&c\rd", false); }, "a&lt;b&gt;&amp;c&#xD;d"},
    // Hex digits in lower case, as the reference implementation writes them.
    {"xml forbidden characters escaped", [](std::string& o) { append_xml_text(o, "a\x01$b\x1f\xef\xbf\xbf", true); },
     "a$#x1;$#x24;b$#x1f;$#xffff;"},
};

class RegxmlTypeText : public ::testing::TestWithParam<TextCase> {};

TEST_P(RegxmlTypeText, Writes) {
    std::string out;
    GetParam().write(out);
    EXPECT_EQ(out, GetParam().expected);
}

// GoogleTest accepts only letters, digits and underscores in these names, so "auid holding a
// label" becomes auid_holding_a_label. Names must still differ after the replacement. The cast is
// needed because isalnum is undefined for negative char values.
INSTANTIATE_TEST_SUITE_P(Cases, RegxmlTypeText, ::testing::ValuesIn(kTextCases), [](const auto& test_info) {
    std::string n;
    for (const char* p = test_info.param.name; *p; ++p) n += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    return n;
});

TEST(RegxmlTypeText, ForbiddenCharactersAreDetected) {
    // Tab, line feed and carriage return are the only control characters below U+0020 that XML 1.0
    // permits; U+0007 and U+FFFF cannot appear in a document even as character references.
    EXPECT_FALSE(needs_escape("tab\tline\nreturn\r"));
    EXPECT_TRUE(needs_escape("bell\x07"));
    EXPECT_TRUE(needs_escape("\xef\xbf\xbf"));
}

// Typed properties of a hand-made header, as the document shows them.
class RegxmlTypedProperties : public ::testing::Test {
protected:
    // Builds the smallest connected header: preface 1 refers to content storage 2, that to package
    // 3, and that to timecode 5. The caller's properties are appended after the instance
    // identifiers, so a test controls their order. A dynamic tag also needs an entry in primer.
    static std::string header(std::vector<Property> timecode_props, std::vector<Property> package_extra = {},
                              const std::vector<std::pair<std::uint16_t, std::string>>& primer = {}) {
        std::vector<Property> tc = {{tags::instance_uid, uid(5)}};
        tc.insert(tc.end(), timecode_props.begin(), timecode_props.end());
        std::vector<Property> pkg = {{tags::instance_uid, uid(3)}, {tags::component_objects, batch({uid(5)}, 16)}};
        pkg.insert(pkg.end(), package_extra.begin(), package_extra.end());
        return mxf({local_set(groups::preface, {{tags::instance_uid, uid(1)}, {tags::content_storage, uid(2)}}) +
                    local_set(groups::content_storage, {{tags::instance_uid, uid(2)}, {tags::packages, batch({uid(3)}, 16)}}) +
                    local_set(groups::material_package, pkg) + local_set(groups::timecode, tc)},
                   {}, primer);
    }
};

TEST_F(RegxmlTypedProperties, IntegersBooleansAndEnumerations) {
    Converted c;
    convert_bytes(header({{tags::start_timecode, be64(0xfffffffffffffff6ull)},  // Int64: -10
                          {tags::frames_per_second, be16(30)},
                          {tags::drop_frame, "\x01"s}}),
                  c);
    ASSERT_TRUE(c.ok) << c.error;
    pugi::xml_node tc = find(c.doc, "Timecode");
    ASSERT_TRUE(tc) << c.xml;
    // Read as unsigned, the same bytes would give 18446744073709551606.
    EXPECT_EQ(child_text(tc, "StartTimecode"), "-10");
    EXPECT_EQ(child_text(tc, "FramesPerSecond"), "30");
    EXPECT_EQ(child_text(tc, "DropFrame"), "True");
    // Order of the file kept.
    std::vector<std::string> names;
    // InstanceID leads because header() puts it first; the rest follow in the order passed above.
    for (pugi::xml_node n : tc.children()) names.emplace_back(local(n));
    EXPECT_EQ(names, (std::vector<std::string>{"InstanceID", "StartTimecode", "FramesPerSecond", "DropFrame"}));
}

TEST_F(RegxmlTypedProperties, EnumerationBySymbolOrNumber) {
    // FrameLayout is not a Timecode property, but a known element is written wherever it
    // appears; the value decides the form.
    Converted known, unknown;
    convert_bytes(header({{tags::frame_layout, "\x01"s}}), known);
    convert_bytes(header({{tags::frame_layout, "\x77"s}}), unknown);
    ASSERT_TRUE(known.ok && unknown.ok);
    EXPECT_EQ(child_text(find(known.doc, "Timecode"), "FrameLayout"), "SeparateFields");
    // 0x77 has no symbol in the enumeration, so its decimal value is written instead of the
    // property being lost.
    EXPECT_EQ(child_text(find(unknown.doc, "Timecode"), "FrameLayout"), "119");
}

TEST_F(RegxmlTypedProperties, TextWithControlCharactersStaysWellFormed) {
    Converted c;
    convert_bytes(header({}, {{tags::package_name, utf16(u"A<&>\u0001\u0008B")}}), c);
    ASSERT_TRUE(c.ok) << c.error;
    ASSERT_TRUE(c.well_formed) << c.xml;
    pugi::xml_node name = find(c.doc, "PackageName");
    // Parsing undoes the entities for <, & and >, but $#x1; is plain text to an XML parser and
    // stays. The reg:escape attribute tells a reader that such sequences must be decoded.
    EXPECT_STREQ(name.text().get(), "A<&>$#x1;$#x8;B");
    EXPECT_STREQ(name.attribute("reg:escape").value(), "true");
    // The attribute in the namespace the reference implementation gives it.
    EXPECT_STREQ(c.doc.document_element().attribute("xmlns:reg").value(), "http://sandflow.com/ns/SMPTEST2001-1/baseline");
}

TEST_F(RegxmlTypedProperties, InvalidUtf8TextBecomesReplacementCharacters) {
    // UTF8TextData holds UTF-8; the document must stay valid UTF-8 whatever the file holds.
    Converted c;
    // 0x8020 is a dynamic tag, so the same call has to map it to its label in the primer. The
    // three bad bytes between A and Z each yield one U+FFFD.
    convert_bytes(header({{0x8020, "A\xff\x99\x99Z"s}}, {}, {{0x8020, "060e2b34.0101010d.03010220.03010000"}}), c);
    ASSERT_TRUE(c.ok) << c.error;
    ASSERT_TRUE(c.well_formed);
    EXPECT_EQ(child_text(find(c.doc, "Timecode"), "UTF8TextData"), "A\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbdZ");
}

TEST_F(RegxmlTypedProperties, DynamicTagsOnlyThroughThePrimer) {
    const std::string name = utf16(u"Dyn");
    // 0x8001 maps to PackageName through the primer; 0x8002 to a private label; 0x8003 to nothing.
    Converted c;
    // All three properties carry the same text, so a wrongly resolved tag would show up as a
    // second PackageName, which the count below rules out.
    convert_bytes(header({}, {{0x8001, name}, {0x8002, name}, {0x8003, name}},
                         {{0x8001, "060e2b34.01010101.01030302.01000000"},
                          {0x8002, "060e2b34.0101010e.0e040101.01010101"}}),
                  c);
    ASSERT_TRUE(c.ok) << c.error;
    pugi::xml_node pkg = find(c.doc, "MaterialPackage");
    EXPECT_EQ(child_text(pkg, "PackageName"), "Dyn");
    EXPECT_EQ(find_all(pkg, "PackageName").size(), 1u);
}

TEST_F(RegxmlTypedProperties, StaticTagMissingFromThePrimerResolvedThroughTheGroup) {
    // 0x4405 (CreationTime) is not in the test primer; the package groups define it.
    Converted c;
    // The bytes read 07e8 = 2024, then 3, 14, 10, 22 and 33; the final zero means no fraction.
    convert_bytes(header({}, {{0x4405, "\x07\xe8\x03\x0e\x0a\x16\x21\x00"s}}), c);
    ASSERT_TRUE(c.ok) << c.error;
    EXPECT_EQ(child_text(find(c.doc, "MaterialPackage"), "CreationTime"), "2024-03-14T10:22:33Z");
}

TEST_F(RegxmlTypedProperties, UnknownSetIsLeftOut) {
    // A dark set referenced from the package's component list.
    std::string dark = local_set("060e2b34.027f0101.0e040101.01010101", {{tags::instance_uid, uid(9)}});
    // The unknown set is listed before the timecode, so a writer that gave up at the first
    // unresolved item would lose the timecode too.
    std::vector<Property> pkg = {{tags::instance_uid, uid(3)}, {tags::component_objects, batch({uid(9), uid(5)}, 16)}};
    Converted c;
    // Spelled out because header() refers to the timecode alone and has no place for another set.
    convert_bytes(mxf({local_set(groups::preface, {{tags::instance_uid, uid(1)}, {tags::content_storage, uid(2)}}) +
                       local_set(groups::content_storage, {{tags::instance_uid, uid(2)}, {tags::packages, batch({uid(3)}, 16)}}) +
                       local_set(groups::material_package, pkg) + dark +
                       local_set(groups::timecode, {{tags::instance_uid, uid(5)}})}),
                  c);
    ASSERT_TRUE(c.ok) << c.error;
    pugi::xml_node objects = find(c.doc, "ComponentObjects");
    ASSERT_TRUE(objects);
    std::vector<std::string> names;
    for (pugi::xml_node n : objects.children()) names.emplace_back(local(n));
    // Comparing the whole list shows that the unknown set leaves no empty or placeholder element
    // behind.
    EXPECT_EQ(names, std::vector<std::string>{"Timecode"});
}

}  // namespace
}  // namespace vesk::regxml::test
