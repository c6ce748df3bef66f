/*
 * Checks grouping and the search for missing essences on records built in memory, so no file is
 * read and each case controls exactly the fields it needs. Files are grouped by package name and
 * resolution class. A file without a class of its own takes that of a classified video of its
 * package, first from the same folder and otherwise from the package's first video entry. The
 * groups then go, with the same list of files, to missing_essences, which compares the package IDs
 * a group refers to with those the files provide. Groups come out sorted, while the files within a
 * group keep their input order.
 */
#include <gtest/gtest.h>

#include "core/analysis/file_group.h"

namespace vesk {
namespace {

// A file of package `package` in `path`, classified by its codec: "DNxHD 36" is LoRes,
// "AVC-Intra 100" HiRes, none leaves it to the folder or to inheritance.
MxfFile make_file(const std::string& path, const std::string& package, TrackType type,
                  std::optional<std::string> codec = std::nullopt) {
    // The path is plain text and need not exist. Package IDs and the reason for being incomplete
    // stay at their defaults; with_ids adds the IDs where a test needs them.
    MxfFile file;
    file.path = path;
    file.file_name = file.path.filename().string();
    file.metadata.package_name = package;
    file.metadata.codec = std::move(codec);
    file.track.track_type = type;
    return file;
}

const auto V = TrackType::Video;
const auto A = TrackType::Audio;

std::vector<std::string> paths(const FileGroup& group) {
    std::vector<std::string> out;
    for (const auto& f : group.files) out.push_back(f->path.string());
    return out;
}

// No input is valid for both functions and gives empty results.
TEST(GroupFiles, EmptyInput) {
    EXPECT_TRUE(group_files({}, 100).empty());
    EXPECT_TRUE(missing_essences({}, {}).empty());
}

TEST(GroupFiles, AudioJoinsItsClipsVideoClass) {
    const auto groups = group_files({make_file("card/A1.mxf", "P", A), make_file("card/V1.mxf", "P", V, "DNxHD 36"),
                                     make_file("card/A2.mxf", "P", A)},
                                    100);
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_EQ(groups[0].package_name, "P");
    EXPECT_EQ(groups[0].resolution, Resolution::LoRes);
    // A1 stands before the video in the input and still gets its class, so the result does not
    // depend on the video coming first. The group keeps the input order and does not move the
    // video to the front.
    EXPECT_EQ(paths(groups[0]), (std::vector<std::string>{"card/A1.mxf", "card/V1.mxf", "card/A2.mxf"}));
    // Asserted first because the next line dereferences the pointer, which is null for a group
    // without video.
    ASSERT_NE(groups[0].video_file(), nullptr);
    EXPECT_EQ(groups[0].video_file()->path, "card/V1.mxf");
}

TEST(GroupFiles, CameraOriginalAndProxyOfOnePackageStayApart) {
    const auto groups = group_files({make_file("job/hires/V1.mxf", "P", V, "AVC-Intra 100"),
                                     make_file("job/hires/A1.mxf", "P", A), make_file("job/hires/A2.mxf", "P", A),
                                     make_file("job/proxy/V1.mxf", "P", V), make_file("job/proxy/A1.mxf", "P", A),
                                     make_file("job/proxy/A2.mxf", "P", A),
                                     // A third folder without video of P: the first video entry.
                                     make_file("job/other/A3.mxf", "P", A)},
                                    100);
    // One package name gives two groups. The proxy video has no codec and is LoRes through its
    // folder; had it inherited from the first video entry, it would have landed in the HiRes
    // group.
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_EQ(groups[0].resolution, Resolution::HiRes);
    // A3 has no video beside it, so it falls back to P's first video entry, the camera original,
    // and comes last as in the input.
    EXPECT_EQ(paths(groups[0]), (std::vector<std::string>{"job/hires/V1.mxf", "job/hires/A1.mxf",
                                                         "job/hires/A2.mxf", "job/other/A3.mxf"}));
    EXPECT_EQ(groups[1].resolution, Resolution::LoRes);
    EXPECT_EQ(paths(groups[1]),
              (std::vector<std::string>{"job/proxy/V1.mxf", "job/proxy/A1.mxf", "job/proxy/A2.mxf"}));
}

TEST(GroupFiles, FoldersCompareComponentByComponent) {
    // "job//proxy" is the proxy folder, spelled with a doubled separator; the first video entry
    // of P is the camera original, so a wrong comparison would put the audio there.
    const auto groups = group_files({make_file("job/hires/V1.mxf", "P", V, "AVC-Intra 100"),
                                     make_file("job/proxy/V1.mxf", "P", V), make_file("job//proxy/A1.mxf", "P", A),
                                     make_file("/A2.mxf", "Q", A), make_file("//V2.mxf", "Q", V, "DNxHD 36")},
                                    100);
    // The groups are P HiRes, P LoRes and Q LoRes, in that order, so index 1 is the proxy of P.
    ASSERT_EQ(groups.size(), 3u);
    EXPECT_EQ(paths(groups[1]), (std::vector<std::string>{"job/proxy/V1.mxf", "job//proxy/A1.mxf"}));
    EXPECT_EQ(groups[2].resolution, Resolution::LoRes);
    EXPECT_EQ(paths(groups[2]), (std::vector<std::string>{"/A2.mxf", "//V2.mxf"}));
}

TEST(GroupFiles, GroupsHoldTheCallersRecords) {
    const std::vector<FileRecord> records = {FileRecord(make_file("a/A1.mxf", "P", A)),
                                             FileRecord(make_file("a/V1.mxf", "P", V, "DNxHD 36"))};
    const auto groups = group_files(records, 100);
    ASSERT_EQ(groups.size(), 1u);
    // Compares addresses, not contents: a copied record would have equal fields but live
    // elsewhere. The groups must refer to the very records the caller handed in.
    EXPECT_EQ(&*groups[0].files[0], &*records[0]);
    EXPECT_EQ(&*groups[0].files[1], &*records[1]);
    EXPECT_TRUE(missing_essences(groups, records).empty());
}

// Being a video does not give a file a class. With neither a codec nor a telling folder name, V2
// inherits just as audio does, and so does the audio next to it, which leaves one group of three.
TEST(GroupFiles, UnclassifiedVideoInheritsToo) {
    // The unknown video in "b" has no classified video beside it, so it takes P's first entry.
    const auto groups = group_files({make_file("a/V1.mxf", "P", V, "DNxHD 36"), make_file("b/V2.mxf", "P", V),
                                     make_file("b/A1.mxf", "P", A)},
                                    100);
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_EQ(groups[0].resolution, Resolution::LoRes);
    EXPECT_EQ(groups[0].files.size(), 3u);
}

TEST(GroupFiles, AudioOnlyPackages) {
    const auto groups = group_files({make_file("x/A1.mxf", "S", A), make_file("x/A2.mxf", "S", A),
                                     make_file("x/V1.mxf", "Q", V, "DNxHD 36")},
                                    100);
    ASSERT_EQ(groups.size(), 2u);
    // "Q" sorts before "S", so the audio group comes second although its files were given first.
    EXPECT_EQ(groups[1].package_name, "S");
    // The package has no video to inherit from, and the classified video in the same folder
    // belongs to Q. Sharing a folder does not carry a class from one package to another.
    EXPECT_EQ(groups[1].resolution, Resolution::UnknownRes);
    EXPECT_EQ(groups[1].video_file(), nullptr);
}

// Names compare as unsigned bytes: "A" before its extension "AB", capitals before "a" (0x61), and
// the UTF-8 name, starting with 0xC3, last. Compared as signed characters it would come first. For
// equal names the text decides, so HiRes precedes LoRes although the LoRes file was given first.
TEST(GroupFiles, SortedByNameBytesThenResolutionText) {
    const auto groups = group_files({make_file("1/V.mxf", "B", V, "DNxHD 36"), make_file("2/V.mxf", "A", V, "DNxHD 36"),
                                     make_file("3/V.mxf", "A", V, "AVC-Intra 100"), make_file("4/V.mxf", "a", V),
                                     make_file("5/V.mxf", "AB", V), make_file("6/V.mxf", "\xc3\xa9", V)},
                                    100);
    std::vector<std::pair<std::string, std::string>> order;
    for (const auto& g : groups) order.emplace_back(g.package_name, std::string(g.resolution.display()));
    EXPECT_EQ(order, (std::vector<std::pair<std::string, std::string>>{{"A", "HiRes"},
                                                                      {"A", "LoRes"},
                                                                      {"AB", "UnknownRes"},
                                                                      {"B", "LoRes"},
                                                                      {"a", "UnknownRes"},
                                                                      {"\xc3\xa9", "UnknownRes"}}));
}

// ---- missing essences -------------------------------------------------------------------

MxfFile with_ids(MxfFile file, std::optional<std::string> own, std::vector<std::string> referenced) {
    // An empty `own` stands for a file whose header names no package ID of its own; such a file
    // can refer to essences but provides none.
    file.metadata.file_package_id = std::move(own);
    file.metadata.referenced_package_ids.assign(referenced.begin(), referenced.end());
    return file;
}

TEST(MissingEssences, ReportsReferencedEssenceNoFileProvides) {
    const std::vector<MxfFile> files{
        with_ids(make_file("c/V1.mxf", "P", V, "DNxHD 36"), "X", {"X", "Y"}),
        with_ids(make_file("c/A1.mxf", "P", A), std::nullopt, {"Y", "Z", "X"}),
    };
    const auto groups = group_files(files, 100);
    const auto gaps = missing_essences(groups, files);
    ASSERT_EQ(gaps.size(), 1u);
    EXPECT_EQ(gaps[0].package_name, "P");
    EXPECT_EQ(gaps[0].resolution, Resolution::LoRes);
    // Only X is provided. The references of both files together name X, Y and Z, so Y and Z are
    // missing. Y is named twice but listed once, and expected counts three distinct IDs, not five
    // references.
    EXPECT_EQ(gaps[0].missing, (std::vector<std::string>{"Y", "Z"}));
    EXPECT_EQ(gaps[0].expected, 3u);
    // The audio file lies in the group but carries no ID, so it does not add to the count of
    // essences present.
    EXPECT_EQ(gaps[0].present, 1u);
}

// Y is provided by a file of the package "Other". IDs are looked up among all files of the job,
// not just those of the group that refers to them, so P has no gap.
TEST(MissingEssences, EssenceOfAnotherGroupCountsAsPresent) {
    const std::vector<MxfFile> files{
        with_ids(make_file("c/V1.mxf", "P", V, "DNxHD 36"), "X", {"X", "Y"}),
        with_ids(make_file("d/A1.mxf", "Other", A), "Y", {}),
    };
    EXPECT_TRUE(missing_essences(group_files(files, 100), files).empty());
}

TEST(MissingEssences, AnIncompleteFilesEssenceIsMissing) {
    std::vector<MxfFile> files{
        with_ids(make_file("c/V1.mxf", "P", V, "DNxHD 36"), "X", {"X", "Y"}),
        with_ids(make_file("c/A1.mxf", "P", A), "Y", {"X", "Y"}),
    };
    // With both files complete there is no gap, so the one found below comes from the reason
    // alone.
    EXPECT_TRUE(missing_essences(group_files(files, 100), files).empty());
    // A file with a reason set no longer provides its essence: Y counts as missing although its
    // file is in the list, and present drops to the video's X.
    files[1].incomplete_reason = "the file ends without its random index pack";
    const auto gaps = missing_essences(group_files(files, 100), files);
    ASSERT_EQ(gaps.size(), 1u);
    EXPECT_EQ(gaps[0].missing, (std::vector<std::string>{"Y"}));
    EXPECT_EQ(gaps[0].present, 1u);
}

// P refers to X and Y, but none of its files says which essence it holds, so nothing is reported
// instead of two doubtful gaps. Q provides Q1 and refers to nothing, so it has nothing to miss.
TEST(MissingEssences, GroupWithoutOwnEssenceIsNotJudged) {
    const std::vector<MxfFile> files{
        with_ids(make_file("c/V1.mxf", "P", V), std::nullopt, {"X", "Y"}),
        with_ids(make_file("c/V2.mxf", "Q", V), "Q1", {}),  // provides, references nothing
    };
    EXPECT_TRUE(missing_essences(group_files(files, 100), files).empty());
}

// B is given first, but the groups are sorted by name, and the gaps come in that order, not in the
// order of the files.
TEST(MissingEssences, GapsFollowGroupOrder) {
    const std::vector<MxfFile> files{
        with_ids(make_file("c/V1.mxf", "B", V), "B1", {"B1", "B2"}),
        with_ids(make_file("c/V2.mxf", "A", V), "A1", {"A1", "A2"}),
    };
    const auto gaps = missing_essences(group_files(files, 100), files);
    ASSERT_EQ(gaps.size(), 2u);
    EXPECT_EQ(gaps[0].package_name, "A");
    EXPECT_EQ(gaps[1].package_name, "B");
}

}  // namespace
}  // namespace vesk
