/*
 * Checks how planned targets are computed and which of them count as conflicts. Hand-built groups
 * go through build_plan with a naming engine, which yields one item per file with its target path;
 * such plans, or items written out by hand, then go to the conflict checks. Building a plan is
 * tested with paths that need not exist, while most conflict tests first fill a temporary folder,
 * because the answer depends on what is on disk. The expected conflicts are compared as ordered
 * lists, so their order is part of what is tested.
 */
#include "core/naming/plan.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <chrono>
#include <functional>
#include <thread>

#include "tests/core/naming/naming_test_support.h"
#include "tests/support/test_support.h"

namespace vesk {
namespace {

using test::make_file;
using test::make_group;
namespace fs = std::filesystem;

// With the marker off, names are just package, track and extension, such as "B_V01.mxf". The
// result of create() is dereferenced unchecked, so the settings here must be ones it accepts.
NamingEngine package_engine() {
    NamingConfig config;
    config.res_marker = false;
    return *NamingEngine::create(config);
}

TEST(BuildPlan, EmptyGroupsGiveAnEmptyPlanWithoutConflicts) {
    auto plan = build_plan({}, package_engine(), std::nullopt, true);
    ASSERT_TRUE(plan);
    EXPECT_TRUE(plan->empty());
    EXPECT_TRUE(check_conflicts({}).empty());
}

TEST(BuildPlan, KeepsGroupThenFileOrderAndChoosesTheFolder) {
    const std::vector<FileGroup> groups = {
        make_group({make_file("/m/a.mxf", "B", TrackType::Video, 1), make_file("/n/b.mxf", "B", TrackType::Audio, 1)}),
        make_group({make_file("/m/c.mxf", "A", TrackType::Video, 1)}, Resolution::LoRes)};
    // In place wins over the "/out" folder that is passed as well: each target stays in its own
    // source's folder, so the two files of package B end up in /m and /n.
    auto in_place = build_plan(groups, package_engine(), fs::path("/out"), true);
    ASSERT_TRUE(in_place);
    ASSERT_EQ(in_place->size(), 3u);
    EXPECT_EQ((*in_place)[0].target, fs::path("/m/B_V01.mxf"));
    // Items hold the group's own records, not copies of the files.
    EXPECT_EQ(&*(*in_place)[0].file, &*groups[0].files[0]);
    // Index 2 is the second group's first file, because the first group takes up items 0 and 1.
    EXPECT_EQ(&*(*in_place)[2].file, &*groups[1].files[0]);
    EXPECT_EQ((*in_place)[1].target, fs::path("/n/B_A01.mxf"));
    EXPECT_EQ((*in_place)[2].target, fs::path("/m/A_V01.mxf"));

    auto copied = build_plan(groups, package_engine(), fs::path("/out"), false);
    ASSERT_TRUE(copied);
    EXPECT_EQ((*copied)[0].target, fs::path("/out/B_V01.mxf"));
    EXPECT_EQ((*copied)[1].target, fs::path("/out/B_A01.mxf"));

    // The group's resolution reaches the engine.
    auto marked = build_plan(groups, *NamingEngine::create(NamingConfig{}), std::nullopt, true);
    // The default settings keep the marker, so the HiRes group gets "_Hi" and the LoRes group
    // "_Lo" between package and track.
    ASSERT_TRUE(marked);
    EXPECT_EQ((*marked)[0].target, fs::path("/m/B_Hi_V01.mxf"));
    EXPECT_EQ((*marked)[2].target, fs::path("/m/A_Lo_V01.mxf"));
}

// One failing call. The label becomes part of the test's name, so it must be unique and hold only
// letters, digits and underscores; payload is the exact text the error must carry.
struct PlanErrorCase {
    std::string label;
    fs::path path;
    bool in_place;
    std::string payload;
};

class PlanErrorTest : public ::testing::TestWithParam<PlanErrorCase> {};

TEST_P(PlanErrorTest, FailsWithoutPartialPlan) {
    const auto& c = GetParam();
    // In the two in-place cases the first group can be planned and only the second fails, so the
    // call has to drop a good item and return just the error.
    const std::vector<FileGroup> groups = {make_group({make_file("/m/ok.mxf", "A")}),
                                           make_group({make_file(c.path, "B")})};
    auto plan = build_plan(groups, package_engine(), std::nullopt, c.in_place);
    ASSERT_FALSE(plan);
    EXPECT_EQ(plan.error(), Error::invalid_setting(c.payload));
}

// The root is its own parent and the empty path has none, so neither gives a folder to rename in.
// The destination case has an ordinary path and fails only because in_place is false and no folder
// is passed.
INSTANTIATE_TEST_SUITE_P(
    Cases, PlanErrorTest,
    ::testing::Values(PlanErrorCase{"no_destination", "/m/b.mxf", false, "Destination required unless in-place"},
                      PlanErrorCase{"root", "/", true, "No parent folder for /"},
                      PlanErrorCase{"empty", "", true, "No parent folder for "}),
    [](const auto& test_info) { return test_info.param.label; });

TEST(BuildPlan, EngineErrorEndsTheCall) {
    NamingConfig config;
    config.mode = NamingMode::Variables;
    // The engine is created without complaint although variables mode has no pattern; the error
    // appears only once build_plan asks for a name.
    auto plan = build_plan({make_group({make_file("/m/a.mxf", "A")})}, *NamingEngine::create(config),
                           std::nullopt, true);
    ASSERT_FALSE(plan);
    EXPECT_EQ(plan.error().display(), "Invalid naming pattern: Pattern required for variables mode");
}

// The parent of "a.mxf" is as empty as that of the empty path refused above, yet this one is
// valid: the target is a bare name too. A test for an empty parent alone would refuse it wrongly.
TEST(BuildPlan, BareFileNameStaysInTheCurrentFolder) {
    auto plan = build_plan({make_group({make_file("a.mxf", "B")})}, package_engine(), std::nullopt, true);
    ASSERT_TRUE(plan);
    EXPECT_EQ((*plan)[0].target, fs::path("B_V01.mxf"));
}

// A plan item with its target given directly, skipping the engine. The package name "P" has no
// part in the target; the source path matters where it equals the target.
PlanItem item(const fs::path& source, const fs::path& target) {
    return PlanItem{make_file(source, "P"), target};
}

// Two package names that are canonically equivalent (composed and decomposed "é") look the same
// in every listing; their targets are written in NFC, so they are one target and a conflict.
TEST(CheckConflicts, CanonicallyEquivalentPackageNamesGiveOneTarget) {
    const std::vector<FileGroup> groups = {make_group({make_file("/card/A001C003_240314_R1AB.V01.DF338FB9.mxf", "Caf\u00E9")}),
                                           make_group({make_file("/card/A001C004_240314_R1AB.V01.4B3C2D8E.mxf", "Cafe\u0301")})};
    auto plan = build_plan(groups, package_engine(), fs::path("/out"), false);
    ASSERT_TRUE(plan);
    // The second package is spelled with a plain "e" and a combining accent, but its target comes
    // out with the single composed character, equal to the first one's.
    EXPECT_EQ((*plan)[1].target, fs::path("/out/Caf\u00E9_V01.mxf"));
    EXPECT_EQ(check_conflicts(*plan), std::vector<std::string>{"duplicate target: /out/Caf\u00E9_V01.mxf"});
}

TEST(CheckConflicts, ExistingTargetsAndDuplicatesInPlanOrder) {
    test::TempDir dir;
    test::write_file(dir / "taken.mxf", "x");
    test::write_file(dir / "self.mxf", "x");
    fs::create_directory(dir / "folder.mxf");
    const auto taken = (dir / "taken.mxf").string();
    const auto free = (dir / "free.mxf").string();

    // An item can have both faults: the third finds taken.mxf on disk and also claimed by the
    // first item, so it gives two texts, the existing file first. Appending "" and then a name
    // adds just one separator, so the sixth target is spelled exactly like free.mxf and is a
    // duplicate, while "./free.mxf" keeps its "." element and isn't.
    const std::vector<PlanItem> plan = {
        item(dir / "a.mxf", dir / "taken.mxf"),
        item(dir / "self.mxf", dir / "self.mxf"),     // already carries its name
        item(dir / "b.mxf", dir / "taken.mxf"),
        item(dir / "c.mxf", dir / "free.mxf"),
        item(dir / "d.mxf", dir / "./free.mxf"),      // same target only when spelled the same way
        item(dir / "e.mxf", fs::path(free.substr(0, free.rfind('/'))) / "" / "free.mxf"),
        item(dir / "f.mxf", dir / "taken.mxf"),
        item(dir / "g.mxf", dir / "folder.mxf"),      // a directory counts as existing
    };
    EXPECT_EQ(check_conflicts(plan), (std::vector<std::string>{
                                         "target exists: " + taken,
                                         "target exists: " + taken,
                                         "duplicate target: " + taken,
                                         "duplicate target: " + (dir.path() / "" / "free.mxf").string(),
                                         "target exists: " + taken,
                                         "duplicate target: " + taken,
                                         "target exists: " + (dir / "folder.mxf").string(),
                                     }));
}

TEST(CheckConflicts, TypedResultsNameTheKindAndTheItem) {
    test::TempDir dir;
    test::write_file(dir / "taken.mxf", "x");
    const std::vector<PlanItem> plan = {item(dir / "a.mxf", dir / "free.mxf"), item(dir / "b.mxf", dir / "taken.mxf"),
                                        item(dir / "c.mxf", dir / "free.mxf"), item(dir / "d.mxf", dir / "taken.mxf"),
                                        item(dir / "e.mxf", dir / std::string(300, 'n'))};
    // The number is the item's zero-based place in the plan. A duplicate names the later item, so
    // free.mxf is reported for item 2 and not for item 0. Item 3 has two entries for one target,
    // and the last field of the name that is too long is its length in bytes.
    const std::vector<Conflict> expected = {
        {ConflictKind::TargetExists, 1, dir / "taken.mxf"},
        {ConflictKind::DuplicateTarget, 2, dir / "free.mxf"},
        {ConflictKind::TargetExists, 3, dir / "taken.mxf"},
        {ConflictKind::DuplicateTarget, 3, dir / "taken.mxf"},
        {ConflictKind::NameTooLong, 4, dir / std::string(300, 'n'), 300},
    };
    const auto conflicts = find_conflicts(plan);
    EXPECT_EQ(conflicts, expected);
    // The plain-text check has to be the same result put into words, with no conflict added, lost
    // or moved.
    EXPECT_EQ(conflict_texts(conflicts), check_conflicts(plan));
}

TEST(CheckConflicts, FollowsLinksAndTreatsFailedQueriesAsNothing) {
    test::TempDir dir;
    test::write_file(dir / "real.mxf", "x");
    fs::create_symlink(dir / "real.mxf", dir / "link.mxf");
    // The link's own name is taken, but following it leads nowhere, so the check finds nothing
    // there and reports no conflict.
    fs::create_symlink(dir / "missing.mxf", dir / "dangling.mxf");
    fs::create_directory(dir / "locked");
    test::write_file(dir / "locked" / "hidden.mxf", "x");
    // Permission bits don't stop root, so under root the file in the locked folder is still found
    // and one more conflict is expected.
    const bool can_lock = ::geteuid() != 0;
    // Write permission alone doesn't allow a path to be looked up through the folder. The query
    // for hidden.mxf fails for an ordinary user, and a failed query counts as nothing there.
    fs::permissions(dir / "locked", fs::perms::owner_write, fs::perm_options::replace);

    const std::vector<PlanItem> plan = {item(dir / "a.mxf", dir / "link.mxf"),
                                        item(dir / "b.mxf", dir / "dangling.mxf"),
                                        item(dir / "c.mxf", dir / "locked" / "hidden.mxf")};
    std::vector<std::string> expected = {"target exists: " + (dir / "link.mxf").string()};
    if (!can_lock) expected.push_back("target exists: " + (dir / "locked" / "hidden.mxf").string());
    EXPECT_EQ(check_conflicts(plan), expected);
}

// Plans with many targets in one folder are answered from a listing of the folder; the answers
// must be the ones stat() gives, for each kind of entry.
TEST(CheckConflicts, ManyTargetsInOneFolderAnswerAsStatWould) {
    // The same cases run with 8 targets and with 48. The 40 added targets are free and distinct,
    // so both runs must give the same six texts.
    for (std::size_t extra : {0u, 40u}) {
        test::TempDir dir;
        test::write_file(dir / "file.mxf", "x");
        fs::create_directory(dir / "dir.mxf");
        fs::create_symlink(dir / "file.mxf", dir / "link.mxf");
        fs::create_symlink(dir / "nowhere.mxf", dir / "dangling.mxf");
        fs::create_symlink(dir / "dir.mxf", dir / "dirlink.mxf");
        // The last of these items already carries its name, so the file on disk is no conflict for
        // it. The first item claims the same target, though, so it is still reported as a
        // duplicate.
        std::vector<PlanItem> plan = {item(dir / "1.mxf", dir / "file.mxf"), item(dir / "2.mxf", dir / "dir.mxf"),
                                      item(dir / "3.mxf", dir / "link.mxf"), item(dir / "4.mxf", dir / "dangling.mxf"),
                                      item(dir / "5.mxf", dir / "dirlink.mxf"), item(dir / "6.mxf", dir / "free.mxf"),
                                      item(dir / "file.mxf", dir / "file.mxf")};
        for (std::size_t i = 0; i < extra; ++i)
            plan.push_back(item(dir / ("src" + std::to_string(i)), dir / ("new" + std::to_string(i) + ".mxf")));
        // The same targets spelled with a doubled separator are the same paths.
        plan.push_back(item(dir / "7.mxf", fs::path(dir.path().string() + "//free.mxf")));

        const auto d = dir.path().string();
        // Each text shows the target as its own item spells it, so the last one keeps the doubled
        // separator although it was matched with the single one.
        EXPECT_EQ(check_conflicts(plan),
                  (std::vector<std::string>{"target exists: " + d + "/file.mxf", "target exists: " + d + "/dir.mxf",
                                            "target exists: " + d + "/link.mxf", "target exists: " + d + "/dirlink.mxf",
                                            "duplicate target: " + d + "/file.mxf",
                                            "duplicate target: " + d + "//free.mxf"}))
            << extra << " more targets";
    }
}

TEST(CheckConflicts, WritesInvalidUtf8Replaced) {
    // The byte E9 followed by "." isn't valid UTF-8. The folder doesn't exist, so the only
    // conflict is the duplicate, and its text must be valid UTF-8 with U+FFFD in place of that
    // byte.
    const fs::path bad = fs::path("/nonexistent-vesk") / std::string("caf\xE9.mxf");
    const std::vector<PlanItem> plan = {item("/x/a.mxf", bad), item("/x/b.mxf", bad)};
    EXPECT_EQ(check_conflicts(plan),
              (std::vector<std::string>{"duplicate target: /nonexistent-vesk/caf\uFFFD.mxf"}));
}

TEST(CheckConflicts, ThreeNamesOntoAnUnrelatedFile) {
    test::TempDir dir;
    test::write_file(dir / "P_V01.mxf", "x");
    // All three files are video track 1 of package P, so all get P_V01.mxf, and none of them is
    // the file already there. The first item gives one text and the other two give two each, five
    // in all.
    const std::vector<FileGroup> groups = {
        make_group({make_file(dir / "1.mxf", "P")}), make_group({make_file(dir / "2.mxf", "P")}),
        make_group({make_file(dir / "3.mxf", "P")})};
    auto plan = build_plan(groups, package_engine(), std::nullopt, true);
    ASSERT_TRUE(plan);
    const auto target = (dir / "P_V01.mxf").string();
    EXPECT_EQ(check_conflicts(*plan),
              (std::vector<std::string>{"target exists: " + target, "target exists: " + target,
                                        "duplicate target: " + target, "target exists: " + target,
                                        "duplicate target: " + target}));
}

// A name or path the system would refuse is a conflict before the run, not a failure in the
// middle of it. The limits are the kernel's: a 255-byte name is created, a 256-byte one is not.
TEST(CheckConflicts, NamesAndPathsLongerThanTheSystemTakes) {
    test::TempDir dir;
    const std::string base = "A001C003_240314_R1AB";
    // Fills the package up so that the finished name has exactly the wanted length: for 255 that
    // is 20 bytes of base, 227 of "x" and 8 of "_V01.mxf". Lengths under 28 would wrap the
    // unsigned subtraction.
    const auto package_of_length = [&](std::size_t name_bytes) {  // "<package>_V01.mxf"
        return base + std::string(name_bytes - base.size() - std::string("_V01.mxf").size(), 'x');
    };
    const std::vector<FileGroup> groups = {make_group({make_file(dir / "1.mxf", package_of_length(255))}),
                                           make_group({make_file(dir / "2.mxf", package_of_length(256))})};
    auto plan = build_plan(groups, package_engine(), std::nullopt, true);
    ASSERT_TRUE(plan);
    ASSERT_EQ((*plan)[0].target.filename().native().size(), 255u);
    const std::string long_name = (*plan)[1].target.native();
    EXPECT_EQ(check_conflicts(*plan),
              std::vector<std::string>{"target name too long (256 bytes, at most 255): " + long_name});
    // Both limits are tried on the real file system: the 255-byte name can be written, and the
    // 256-byte one is refused by open().
    test::write_file((*plan)[0].target.path(), "x");
    EXPECT_TRUE(fs::exists((*plan)[0].target.path()));
    // errno is read right after this, so no call that could change it may come in between.
    EXPECT_EQ(::open((*plan)[1].target.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600), -1);
    EXPECT_EQ(errno, ENAMETOOLONG);

    // Folders that together pass 4,095 bytes, each name short enough.
    fs::path deep = dir.path();
    while (deep.native().size() < 4095 - 20) deep /= std::string(200, 'd');
    // 4,088 bytes of folder and the 6 of "/B.mxf" make 4,094, just under the limit.
    std::string just_short_enough = deep.native().substr(0, 4094 - 6);
    // If the cut ends on a separator, "/B.mxf" would double it; putting a letter there keeps the
    // last part a name and the length unchanged.
    just_short_enough.back() = 'e';
    const std::vector<PlanItem> paths = {item(dir / "3.mxf", just_short_enough + "/B.mxf"),
                                         item(dir / "4.mxf", deep / "CLIP_V01.mxf")};
    ASSERT_EQ(paths[0].target.native().size(), 4094u);
    EXPECT_EQ(check_conflicts(paths),
              std::vector<std::string>{"target path too long (" + std::to_string(paths[1].target.native().size()) +
                                       " bytes, at most 4095): " + paths[1].target.native()});
}


// Listings kept between checks: a folder that changed in between is read again, whether the
// first listing was taken moments after an earlier change (the times may not tell) or long
// after it; an unchanged, settled folder is not.
TEST(CheckConflicts, KeptListingsStillSeeWhatChangedBetweenChecks) {
    // One thing done to the folder between two checks of the same plan. An empty list of names
    // means that the second check must find no conflict at all.
    struct Change {
        std::string label;
        std::function<void(const fs::path&)> make;
        std::vector<std::string> names;  // the targets something else is at afterwards
    };
    const std::vector<Change> changes = {
        {"created", [](const fs::path& d) { test::write_file(d / "new3.mxf", "x"); }, {"new0.mxf", "new3.mxf"}},
        {"removed", [](const fs::path& d) { fs::remove(d / "new0.mxf"); }, {}},
        {"renamed onto a target", [](const fs::path& d) { fs::rename(d / "new0.mxf", d / "new7.mxf"); }, {"new7.mxf"}},
        {"made a dangling link", [](const fs::path& d) {
             // The old file has to go first, since a symlink can't be created over a name in use.
             // The name is then still listed in the folder but leads nowhere, so the conflict must
             // disappear.
             fs::remove(d / "new0.mxf");
             fs::create_symlink(d / "nowhere", d / "new0.mxf");
         }, {}},
        {"nothing", [](const fs::path&) {}, {"new0.mxf"}},
    };
    using namespace std::chrono_literals;
    // Unsettled, the listing is taken moments after new0.mxf was written, well inside the 3 s.
    // Settled, the 150 ms wait puts that change further back than the 100 ms given to
    // FolderListings.
    for (const bool settled : {false, true}) {
        for (const Change& change : changes) {
            test::TempDir dir;
            test::write_file(dir / "new0.mxf", "x");
            std::vector<PlanItem> plan;
            for (int i = 0; i < 40; ++i)  // enough targets for the folder to be listed
                plan.push_back(item(dir / ("src" + std::to_string(i)), dir / ("new" + std::to_string(i) + ".mxf")));
            FolderListings listings(settled ? 100ms : 3s);
            if (settled) std::this_thread::sleep_for(150ms);
            // Both checks must get the same listings object; it carries what was read from the
            // first to the second.
            ASSERT_EQ(conflict_texts(find_conflicts(plan, &listings)),
                      std::vector<std::string>{"target exists: " + (dir / "new0.mxf").string()});
            change.make(dir.path());
            std::vector<std::string> expected;
            for (const auto& name : change.names) expected.push_back("target exists: " + (dir / name).string());
            EXPECT_EQ(conflict_texts(find_conflicts(plan, &listings)), expected) << change.label << ", settled " << settled;
            // Unsettled, even "nothing" costs a second read, because a listing taken so soon after
            // a change isn't relied on. Only a settled and unchanged folder is answered from the
            // first read.
            EXPECT_EQ(listings.reads(), settled && change.label == "nothing" ? 1u : 2u) << change.label;
        }
    }
}

// The check of targets given as texts finds what the check of plan items finds, and marks every
// item whose target another item shares or something else is at.
TEST(CheckConflicts, TargetTextsGiveTheSameConflictsAndMarkTheirItems) {
    test::TempDir dir;
    test::write_file(dir / "taken.mxf", "x");
    const std::vector<PlanItem> plan = {item(dir / "a.mxf", dir / "free.mxf"), item(dir / "b.mxf", dir / "taken.mxf"),
                                        item(dir / "c.mxf", fs::path(dir.path().string() + "//free.mxf")),
                                        item(dir / "d.mxf", dir / "other.mxf"), item(dir / "taken.mxf", dir / "taken.mxf")};
    // The two vectors run in step, one entry per item. The file pointers lead into the plan's
    // records, so the plan has to outlive the check.
    std::vector<const MxfFile*> files;
    std::vector<std::string> targets;
    for (const PlanItem& i : plan) {
        files.push_back(&*i.file);
        targets.push_back(i.target.native());
    }
    const TargetCheck checked = check_targets(files, targets);
    EXPECT_EQ(checked.conflicts, find_conflicts(plan));
    // Marks go further than conflicts: item 0 is marked because item 2 shares its target, although
    // only item 2 is reported. Item 4 already carries its name but shares it with item 1. Only
    // item 3, with a free target of its own, stays unmarked.
    EXPECT_EQ(checked.marked, (std::vector<char>{1, 1, 1, 0, 1}));
}

}  // namespace
}  // namespace vesk
