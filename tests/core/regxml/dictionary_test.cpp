// The dictionary and the labels built from the embedded registers.
#include <gtest/gtest.h>

#include "core/mxf/regxml/dictionary.h"
#include "core/mxf/regxml/embedded_registers.h"
#include "core/mxf/regxml/labels_register.h"
#include "tests/core/regxml/regxml_test_support.h"

namespace vesk::regxml::test {
namespace {

// The same Preface key is looked up with byte 6 (the coding) as 53 and as 7f, and byte 8 (the
// version) as 01 and as 02; both must give the one index that preface_group() returns.
TEST(RegxmlDictionary, GroupKeysMatchWithCodingAndVersionIgnored) {
    const Dictionary& d = dictionary();
    int preface = d.group_index(ul("060e2b34.02530101.0d010101.01012f00"));  // as files carry it
    // A missed lookup is negative, so the test stops before the value is used as an index.
    ASSERT_GE(preface, 0);
    EXPECT_EQ(d.group(preface).symbol, "Preface");
    EXPECT_EQ(d.group_index(ul("060e2b34.027f0102.0d010101.01012f00")), preface);
    EXPECT_EQ(d.preface_group(), preface);
    EXPECT_EQ(d.group(d.group_index(ul("060e2b34.02530101.0d010101.01011400"))).symbol, "Timecode");
}

TEST(RegxmlDictionary, ElementLabelsMatchWithVersionIgnored) {
    const Dictionary& d = dictionary();
    int e = d.element_index(ul("060e2b34.01010102.01030302.01000000"));  // version 02, register has 01
    ASSERT_GE(e, 0);
    EXPECT_EQ(d.element(e).symbol, "PackageName");
    // Only the last byte differs, 01 for 00. It is part of the match, so the lookup gives -1.
    EXPECT_EQ(d.element_index(ul("060e2b34.01010101.01030302.01000001")), -1);
}

// element_for_tag takes a group and a two-byte local tag, and must also find properties that the
// group takes over from its ancestors.
TEST(RegxmlDictionary, GroupsInheritTheirParentsProperties) {
    const Dictionary& d = dictionary();
    int material = d.group_index(ul("060e2b34.027f0101.0d010101.01013600"));
    ASSERT_GE(material, 0);
    // PackageName (4402) belongs to the generic package, InstanceID (3c0a) to the root object.
    ASSERT_GE(d.element_for_tag(material, 0x4402), 0);
    EXPECT_EQ(d.element(d.element_for_tag(material, 0x4402)).symbol, "PackageName");
    EXPECT_EQ(d.element(d.element_for_tag(material, 0x3c0a)).symbol, "InstanceID");
    EXPECT_EQ(d.element_for_tag(material, 0x3201), -1);  // a picture descriptor's tag
}

TEST(RegxmlDictionary, NamesCarryTheRegisterNamespaces) {
    const Dictionary& d = dictionary();
    const ElementDef& e = d.element(d.element_index(ul("060e2b34.01010101.01030302.01000000")));
    // ns is an index into namespaces(), not a URI.
    EXPECT_EQ(d.namespaces()[static_cast<std::size_t>(e.ns)], "http://www.smpte-ra.org/reg/335/2012");
    // The prefix is left open; the local name after the colon is what counts.
    EXPECT_TRUE(e.qname.ends_with(":PackageName"));
}

TEST(RegxmlDictionary, BadRegistersGiveTheImportersMessage) {
    auto types = embedded_register(Register::Types);
    auto elements = embedded_register(Register::Elements);
    auto groups = embedded_register(Register::Groups);
    // build_dictionary takes elements, groups and types in that order. Half a document is no
    // longer well-formed XML, and the error has to name the register at fault.
    auto broken = build_dictionary(elements.substr(0, elements.size() / 2), groups, types);
    ASSERT_FALSE(broken);
    EXPECT_TRUE(broken.error().payload().starts_with("Elements register: ")) << broken.error();
    // Both swapped texts are well-formed, so here it is the root element's name that gives the
    // mistake away.
    auto swapped = build_dictionary(groups, elements, types);
    ASSERT_FALSE(swapped);
    EXPECT_NE(swapped.error().payload().find("expected <ElementsRegister>"), std::string::npos) << swapped.error();
    EXPECT_FALSE(build_labels("<LabelsRegister/>"));
}

TEST(RegxmlLabels, SymbolOfRegisteredLeafLabels) {
    const LabelsRegister& l = labels();
    // The OP-Atom label ffmpeg writes, version byte 02 where the register has 01.
    auto op_atom = label_symbol(l, "urn:smpte:ul:060e2b34.04010102.0d010201.10030000");
    ASSERT_TRUE(op_atom);
    EXPECT_FALSE(op_atom->empty());
    // DNxHD 1080p 115/120/145 coding label, as ffmpeg writes it.
    auto dnx = label_symbol(l, "urn:smpte:ul:060e2b34.0401010a.04010202.71030000");
    ASSERT_TRUE(dnx);
    // Hex digits match in either case.
    EXPECT_EQ(label_symbol(l, "urn:smpte:ul:060E2B34.0401010A.04010202.71030000"), dnx);
    // A NODE entry is not a label; malformed text is not either.
    EXPECT_FALSE(label_symbol(l, "urn:smpte:ul:060e2b34.04010101.00000000.00000000"));
    // Three groups of digits instead of four.
    EXPECT_FALSE(label_symbol(l, "urn:smpte:ul:060e2b34.04010101.0d010201"));
    // The urn:smpte:ul: prefix is required.
    EXPECT_FALSE(label_symbol(l, "060e2b34.0401010a.04010202.71030000"));
    // The last digit, g, is not hexadecimal.
    EXPECT_FALSE(label_symbol(l, "urn:smpte:ul:060e2b34.0401010a.04010202.7103000g"));
}

}  // namespace
}  // namespace vesk::regxml::test
