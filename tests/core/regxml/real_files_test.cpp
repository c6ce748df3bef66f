// RegXML of ffmpeg-made OP-Atom files: the element names and values the metadata
// interpretation relies on.
#include <gtest/gtest.h>

#include <map>
#include <sstream>

#include "tests/core/regxml/regxml_test_support.h"
#include "tests/support/test_support.h"

namespace vesk::regxml::test {
namespace {

// Returns the first entry of the folder whose file name begins with the prefix. Directory
// iteration has no defined order, so a prefix has to match one file only, as "A001C003_V01" does
// within "card".
std::filesystem::path fixture(const std::string& folder, const std::string& prefix) {
    for (const auto& e : std::filesystem::directory_iterator(vesk::test::fixtures_dir() / folder))
        if (e.path().filename().string().starts_with(prefix)) return e.path();
    // Thrown rather than returned as an empty path, so that a missing fixture fails the test under
    // its own name; GoogleTest reports an uncaught exception as a failure.
    throw std::runtime_error("fixture missing: " + folder + "/" + prefix);
}

// Walks the document along its references: the Preface, the content storage, the material package,
// its timecode track, then the source package and its descriptor. Each ASSERT guards a node or an
// index that the lines after it depend on.
TEST(RegxmlRealFiles, VideoFileHasPackagesTimecodeAndPictureDescriptor) {
    // Converted owns a pugi::xml_document, which cannot be copied, so the caller supplies the
    // object to be filled. The xml_node values taken below are handles into that document and must
    // not outlive it.
    Converted c;
    convert_file(fixture("card", "A001C003_V01"), c);
    ASSERT_TRUE(c.ok) << c.error;
    ASSERT_TRUE(c.well_formed);
    pugi::xml_node root = c.doc.document_element();
    EXPECT_EQ(local(root), "Preface");
    // OP-Atom: the fourth group starts with 10.
    std::string op = child_text(root, "OperationalPattern");
    // The first 40 characters are "urn:smpte:ul:" (13) and three groups of eight hex digits, each
    // with its dot (27). What follows at offset 40 is the start of the fourth group.
    EXPECT_EQ(op.substr(0, 40), "urn:smpte:ul:060e2b34.04010102.0d010201.");
    EXPECT_EQ(op.substr(40, 2), "10");

    pugi::xml_node packages = find(find(root, "ContentStorageObject"), "Packages");
    ASSERT_TRUE(packages);
    // The package order of the file: material package first.
    std::vector<std::string> order;
    // Every child is collected, not just the packages looked for, so the comparison also fails on
    // an additional or repeated package.
    for (pugi::xml_node p : packages.children()) order.emplace_back(local(p));
    EXPECT_EQ(order, (std::vector<std::string>{"MaterialPackage", "SourcePackage"}));

    pugi::xml_node material = find(root, "MaterialPackage");
    EXPECT_EQ(child_text(material, "PackageName"), "A001_C003_0314_10h22m33s");
    EXPECT_TRUE(child_text(material, "PackageID").starts_with("urn:smpte:umid:060a2b34."));
    // 15 characters of "urn:smpte:umid:", then 32 bytes as eight groups of eight hex digits, with
    // seven dots between the groups: 86 in all.
    EXPECT_EQ(child_text(material, "PackageID").size(), 15u + 8 * 8 + 7);
    EXPECT_EQ(child_text(material, "PackageLastModified"), "2024-03-14T10:22:33Z");

    pugi::xml_node track = find(find(material, "PackageTracks"), "TimelineTrack");
    ASSERT_TRUE(track);
    EXPECT_EQ(child_text(track, "TrackID"), "1");
    EXPECT_EQ(child_text(track, "EditRate"), "25/1");
    // find() gives the first match in document order, so this relies on the timecode track being
    // the first TimelineTrack of the material package.
    pugi::xml_node timecode = find(find(find(track, "TrackSegment"), "Sequence"), "Timecode");
    ASSERT_TRUE(timecode);
    // The start is a frame count, not a clock time: 10:22:33 is 37353 seconds, and at 25 frames
    // per second that makes 933825.
    EXPECT_EQ(child_text(timecode, "StartTimecode"), std::to_string((10 * 3600 + 22 * 60 + 33) * 25));
    EXPECT_EQ(child_text(timecode, "FramesPerSecond"), "25");
    EXPECT_EQ(child_text(timecode, "DropFrame"), "False");

    // The material package points at the source package by identifier. There has to be exactly one
    // SourceClip, and its SourcePackageID must equal the PackageID of the source package, or a
    // reader could not follow the link.
    std::vector<std::string> referenced;
    for (pugi::xml_node clip : find_all(material, "SourceClip")) referenced.push_back(child_text(clip, "SourcePackageID"));
    pugi::xml_node source = find(root, "SourcePackage");
    ASSERT_EQ(referenced.size(), 1u);
    EXPECT_EQ(referenced[0], child_text(source, "PackageID"));
    EXPECT_EQ(child_text(find(material, "SourceClip"), "ComponentLength"), "5");

    pugi::xml_node description = find(source, "EssenceDescription");
    ASSERT_TRUE(description);
    // EssenceDescription is only the property; the referenced descriptor is nested in it as a
    // child element, whose own name tells the kind of essence.
    pugi::xml_node descriptor = description.first_child();
    EXPECT_EQ(local(descriptor), "CDCIDescriptor");
    EXPECT_EQ(child_text(descriptor, "SampleRate"), "25/1");
    EXPECT_EQ(child_text(descriptor, "StoredWidth"), "1920");
    EXPECT_EQ(child_text(descriptor, "SampledHeight"), "1080");
    EXPECT_EQ(child_text(descriptor, "ComponentDepth"), "8");
    EXPECT_EQ(child_text(descriptor, "FrameLayout"), "FullFrame");
    EXPECT_TRUE(child_text(descriptor, "PictureCompression").starts_with("urn:smpte:ul:060e2b34.0401010a.04010202.71"));
    // Arrays of values as one element per item.
    EXPECT_EQ(std::distance(find(descriptor, "VideoLineMap").children().begin(),
                            find(descriptor, "VideoLineMap").children().end()),
              2);
}

// Every object that has an instance identifier carries it in a reg:uid attribute as well,
// the Preface included; nothing else does.
TEST(RegxmlRealFiles, ObjectsCarryTheirInstanceIdentifierAsUid) {
    // Two files from different folders, one picture and one sound, so that the rule is not tested
    // on a single kind of descriptor.
    for (const auto& [folder, prefix] : {std::pair{"card", "A001C003_V01"}, std::pair{"slash", "CLIP1_A01"}}) {
        Converted c;
        convert_file(fixture(folder, prefix), c);
        ASSERT_TRUE(c.ok && c.well_formed) << c.error;
        const pugi::xml_node root = c.doc.document_element();
        // pugixml does not process namespaces: the declaration is read as an ordinary attribute,
        // and reg:uid is found below by its literal prefix.
        EXPECT_STREQ(root.attribute("xmlns:reg").value(), "http://sandflow.com/ns/SMPTEST2001-1/baseline");
        std::vector<pugi::xml_node> elements{root};
        // Breadth-first walk in which the vector is both queue and result. It grows during the
        // loop, hence the index and the size() read anew each time; iterators into it would be
        // invalidated by push_back.
        for (std::size_t i = 0; i < elements.size(); ++i)
            for (pugi::xml_node child : elements[i].children())
                if (child.type() == pugi::node_element) elements.push_back(child);
        int objects = 0;
        for (const pugi::xml_node& node : elements) {
            const pugi::xml_attribute uid = node.attribute("reg:uid");
            const std::string instance = child_text(node, "InstanceID");
            // A missing attribute reads as "" and so does a missing InstanceID child, so this one
            // comparison covers both directions: an object without its uid fails, and so does a
            // uid on an element that has no InstanceID.
            EXPECT_EQ(std::string(uid.value()), instance) << folder << ": " << node.name();
            if (uid) ++objects;
        }
        // Without a lower bound the loop would also pass on a document with no identifiers at all,
        // since "" equals "".
        EXPECT_GT(objects, 15) << folder;
        EXPECT_EQ(std::string(root.attribute("reg:uid").value()).substr(0, 9), "urn:uuid:");
    }
}

// A set or array without items is written as an empty element.
TEST(RegxmlRealFiles, EmptySetsAreEmptyElements) {
    Converted c;
    convert_file(fixture("card", "A001C003_V01"), c);
    ASSERT_TRUE(c.ok && c.well_formed) << c.error;
    // The raw text is searched because a parsed document cannot tell <a/> from <a></a>. The second
    // check rules out an opening tag anywhere else in the text.
    EXPECT_NE(c.xml.find("<r7:DescriptiveSchemes/>"), std::string::npos);
    EXPECT_EQ(c.xml.find("<r7:DescriptiveSchemes>"), std::string::npos);
    EXPECT_TRUE(find(c.doc, "DescriptiveSchemes"));
    // A strong-reference set: the file package's user comments, which ffmpeg writes empty.
    Converted slash;
    convert_file(fixture("slash", "CLIP1_A01"), slash);
    ASSERT_TRUE(slash.ok && slash.well_formed) << slash.error;
    const pugi::xml_node comments = find(find(slash.doc, "SourcePackage"), "PackageUserComments");
    ASSERT_TRUE(comments);
    EXPECT_FALSE(comments.first_child());
    EXPECT_NE(slash.xml.find("<r7:PackageUserComments/>"), std::string::npos);
}

TEST(RegxmlRealFiles, SoundFileHasWavePcmDescriptor) {
    Converted c;
    convert_file(fixture("card", "A001C003_A01"), c);
    ASSERT_TRUE(c.ok) << c.error;
    ASSERT_TRUE(c.well_formed);
    pugi::xml_node descriptor = find(c.doc, "EssenceDescription").first_child();
    EXPECT_EQ(local(descriptor), "WAVEPCMDescriptor");
    // 144000 bytes per second at 48000 samples per second is 3 bytes for each sampling instant.
    EXPECT_EQ(child_text(descriptor, "AverageBytesPerSecond"), "144000");
    EXPECT_EQ(child_text(descriptor, "SampleRate"), "48000/1");
    // 9600 samples at 48000 per second last 0.2 s, as long as the 5 frames at 25 per second of the
    // picture file of the same clip.
    EXPECT_EQ(child_text(descriptor, "EssenceLength"), "9600");
    EXPECT_EQ(child_text(descriptor, "Locked"), "True");
}

// ffprobe's metadata tags of a file ("TAG:product_uid=…"), by name.
std::map<std::string, std::string> ffprobe_tags(const std::filesystem::path& file) {
    // "-v error" keeps the log quiet, and noprint_wrappers drops the section lines, so the output
    // is one key=value pair per line.
    const auto r = vesk::test::run_command(
        {"ffprobe", "-v", "error", "-show_entries", "format_tags", "-of", "default=noprint_wrappers=1", file.string()});
    // EXPECT, because GoogleTest's fatal assertions need a function returning void. After a
    // failure the parsing still runs on whatever was printed.
    EXPECT_EQ(r.exit_status, 0) << r.err;
    std::map<std::string, std::string> tags;
    std::istringstream lines(r.out);
    // The name lies between "TAG:" and the first '=': in "TAG:product_uid=…" the '=' is at 15, so
    // 11 characters are taken from offset 4. Any later '=' stays in the value.
    for (std::string line; std::getline(lines, line);)
        if (line.starts_with("TAG:") && line.find('=') != std::string::npos)
            tags[line.substr(4, line.find('=') - 4)] = line.substr(line.find('=') + 1);
    return tags;
}

// "59.27.100.0.0", the way ffprobe writes a product version (the build type as its number).
std::string version_numbers(pugi::xml_node version) {
    const std::map<std::string, std::string> build_types = {{"VersionUnknown", "0"}, {"VersionReleased", "1"},
                                                             {"VersionDebug", "2"},   {"VersionPatched", "3"},
                                                             {"VersionBeta", "4"},    {"VersionPrivateBuild", "5"}};
    std::string text;
    for (pugi::xml_node member : version.children()) {
        if (!text.empty()) text += '.';
        const std::string value = member.text().get();
        // Only BuildType is translated, from its symbol to its number. A build type missing from
        // the table is kept as written, so it shows up in the failed comparison.
        text += local(member) == "BuildType" && build_types.contains(value) ? build_types.at(value) : value;
    }
    return text;
}

// The identification and user comments of every fixture, against ffprobe's reading of them.
TEST(RegxmlRealFiles, IdentificationAndCommentsAgreeWithFfprobe) {
    // The counters are checked at the end, because an empty folder or a document without
    // TaggedValue elements would otherwise pass with nothing compared.
    int files = 0, comments = 0;
    for (const char* folder : {"card", "card10", "slash", "dnxhr"})
      for (const auto& e : std::filesystem::directory_iterator(vesk::test::fixtures_dir() / folder)) {
        ++files;
        Converted c;
        convert_file(e.path(), c);
        ASSERT_TRUE(c.ok) << e.path() << ": " << c.error;
        // Not const, since operator[] is used for lookup: a tag that ffprobe did not report reads
        // as "".
        auto tags = ffprobe_tags(e.path());
        pugi::xml_node identification = find(c.doc, "Identification");
        EXPECT_EQ(child_text(identification, "GenerationID"), "urn:uuid:" + tags["generation_uid"]) << e.path();
        EXPECT_EQ(child_text(identification, "ApplicationProductID"), "urn:uuid:" + tags["product_uid"]) << e.path();
        EXPECT_EQ(version_numbers(find(identification, "ApplicationVersion")), tags["product_version_num"]) << e.path();
        EXPECT_EQ(version_numbers(find(identification, "ToolkitVersion")), tags["toolkit_version_num"]) << e.path();
        for (pugi::xml_node tagged : find_all(c.doc, "TaggedValue")) {
            const std::string name = child_text(tagged, "Tag");
            // ffprobe lists a user comment under its name with "comment_" in front, so the Tag
            // text forms the key.
            EXPECT_EQ(child_text(tagged, "IndirectValue"), tags["comment_" + name]) << e.path() << " " << name;
            EXPECT_STREQ(find(tagged, "IndirectValue").attribute("reg:actualType").value(), "UTF16String");
            ++comments;
        }
      }
    EXPECT_EQ(files, 10);
    EXPECT_EQ(comments, 4);  // two on each file of the slash/ clip
}

TEST(RegxmlRealFiles, EveryFixtureConvertsAndNamesItsPackage) {
    int files = 0;
    for (const auto& e : std::filesystem::recursive_directory_iterator(vesk::test::fixtures_dir())) {
        // The walk is recursive and meets directories and other files too; only names ending in
        // ".mxf" are converted.
        if (e.path().extension() != ".mxf") continue;
        ++files;
        Converted c;
        convert_file(e.path(), c);
        ASSERT_TRUE(c.ok) << e.path() << ": " << c.error;
        ASSERT_TRUE(c.well_formed) << e.path();
        EXPECT_FALSE(child_text(find(c.doc, "MaterialPackage"), "PackageName").empty()) << e.path();
        EXPECT_TRUE(find(c.doc, "EssenceDescription").first_child()) << e.path();
    }
    // Guards against a walk that finds too little; the four folders of the ffprobe test alone hold
    // 10 files.
    EXPECT_GT(files, 10);
}

// Covers what the 8-bit card files do not: another picture size and compression label, and a
// component depth of 10.
TEST(RegxmlRealFiles, DnxhrAndTenBitLabels) {
    Converted hr;
    convert_file(fixture("dnxhr", "HRD_V01"), hr);
    ASSERT_TRUE(hr.ok) << hr.error;
    pugi::xml_node d = find(hr.doc, "CDCIDescriptor");
    EXPECT_EQ(child_text(d, "StoredWidth"), "1280");
    EXPECT_EQ(child_text(d, "PictureCompression"), "urn:smpte:ul:060e2b34.0401010a.04010202.71280000");

    Converted ten;
    convert_file(fixture("card10", "B002C001_V01"), ten);
    ASSERT_TRUE(ten.ok) << ten.error;
    EXPECT_EQ(child_text(find(ten.doc, "CDCIDescriptor"), "ComponentDepth"), "10");
}

// The slash and the spaces belong to the name and must arrive unchanged, although a slash could
// not appear in a file name.
TEST(RegxmlRealFiles, PackageNameWithSlashAndSpacesComesThrough) {
    Converted c;
    convert_file(fixture("slash", "CLIP1_V01"), c);
    ASSERT_TRUE(c.ok) << c.error;
    EXPECT_EQ(child_text(find(c.doc, "MaterialPackage"), "PackageName"), "Clip1 / Cam A");
}

// A file made here with a drop-frame timecode at 29.97: the rational and the flag.
TEST(RegxmlRealFiles, DropFrameTimecodeAtNtscRate) {
    vesk::test::TempDir dir;
    // Found relative to this source file, so __FILE__ has to resolve from the directory the test
    // runs in.
    auto script = std::filesystem::path(__FILE__).parent_path() / "../../fixtures/make_media.sh";
    auto r = vesk::test::run_command(
        {script.string(), "-a", "0", "-f", "30000/1001", "-t", "01:00:00;00", dir.path().string(), "NTSC_CLIP", "N_"});
    ASSERT_EQ(r.exit_status, 0) << r.err;
    Converted c;
    // When the right side of a path join is absolute it replaces the left side, so fixture() looks
    // in the temporary directory and not below the fixtures.
    convert_file(fixture(dir.path().string(), "N_V01"), c);
    ASSERT_TRUE(c.ok) << c.error;
    pugi::xml_node material = find(c.doc, "MaterialPackage");
    EXPECT_EQ(child_text(find(material, "TimelineTrack"), "EditRate"), "30000/1001");
    pugi::xml_node tc = find(material, "Timecode");
    EXPECT_EQ(child_text(tc, "FramesPerSecond"), "30");
    EXPECT_EQ(child_text(tc, "DropFrame"), "True");
    // One hour at a nominal 30 frames is 108000 numbers. Drop-frame skips two in each minute
    // except every tenth, 54 × 2 = 108 in the hour, which leaves 107892.
    EXPECT_EQ(child_text(tc, "StartTimecode"), "107892");
}

}  // namespace
}  // namespace vesk::regxml::test
