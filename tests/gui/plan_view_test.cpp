// From analysis and settings to the plan view: names, conflicts against each other and the
// disk, per-package '/' choices, the failure line, and the media signature.
#include "gui/app/plan_view.h"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <utility>

#include "core/project_database/memory_store.h"
#include "gui/app/plan_memo.h"
#include "gui/app/reducer.h"
#include "tests/support/test_support.h"

namespace vesk {
namespace {

namespace fs = std::filesystem;
using test::TempDir;

// Checks how analysed files and settings become the plan that is shown. Files built here in memory
// are grouped by package, named by an engine made from the settings, and laid out as groups of
// rows with conflicts and failure lines; the last argument of compute_plan_view turns the conflict
// check on. Tests that need real targets create them in a scratch folder. The later tests cover
// what surrounds that computation: the memo that avoids repeating it, the grouping a job keeps
// with its analysis, and plans large enough for several threads.
MxfFile make_file(const fs::path& path, std::string package, TrackType type = TrackType::Video,
                  std::uint8_t number = 1) {
    MxfFile file;
    file.path = path;
    file.file_name = path.filename().string();
    file.metadata.package_name = std::move(package);
    file.track.track_type = type;
    file.track.track_number = number;
    return file;
}

// Plain package names, no marker: "<package>_<track>.mxf".
Settings plain_settings() {
    Settings s;
    // With the marker on, names gain a resolution part, as in CLIP_Lo_V01.mxf. Turning it off
    // keeps the expected names short.
    s.res_marker = false;
    return s;
}

// Flattens the groups in view order, so a test can compare names and their order in one step.
std::vector<std::string> new_names(const PlanView& view) {
    std::vector<std::string> out;
    for (const GroupView& g : view.groups)
        for (const PlanItemView& item : g.items) out.push_back(item.new_name);
    return out;
}

// Walks the view exactly as new_names does, so position i in both lists means the same row.
std::vector<bool> flags(const PlanView& view) {
    std::vector<bool> out;
    for (const GroupView& g : view.groups)
        for (const PlanItemView& item : g.items) out.push_back(item.conflict);
    return out;
}

// A copy that stopped half-way is still planned like its complete neighbours; its row carries
// the reason the analysis gave, the others carry none.
TEST(PlanViewRows, AnIncompleteFileKeepsItsNewNameAndCarriesTheReason) {
    Analysis analysis;
    // The new names come from the package, not from the old file names: package A001C003 with
    // video track 1 becomes A001C003_V01.mxf.
    analysis.files = {make_file("/m/A001C003_240314_R1AB.V01.5A3C1B2D.mxf", "A001C003"),
                      make_file("/m/A001C003_240314_R1AB.A01.5A3C1B2E.mxf", "A001C003", TrackType::Audio)};
    analysis.files[1].incomplete_reason = "the file ends without its random index pack";
    PlanView view = compute_plan_view(analysis, plain_settings(), {}, false);
    EXPECT_EQ(new_names(view), (std::vector<std::string>{"A001C003_V01.mxf", "A001C003_A01.mxf"}));
    EXPECT_TRUE(view.conflicts.empty());
    EXPECT_TRUE(view.errors.empty());
    ASSERT_EQ(view.groups.size(), 1u);
    EXPECT_EQ(view.groups[0].items[0].incomplete, std::nullopt);
    // The reason must arrive in the row unchanged, and must not turn into a conflict or an error
    // line.
    EXPECT_EQ(view.groups[0].items[1].incomplete, "the file ends without its random index pack");
}

TEST(MakeNamingEngine, TakesThePatternOnlyInVariablesMode) {
    MxfFile file = make_file("/m/a.mxf", "CLIP");
    Settings s = plain_settings();
    // Set while the mode still uses package names, so the first engine has a pattern available and
    // must ignore it.
    s.pattern = "{track}_x";
    auto package_mode = make_naming_engine(s);
    ASSERT_TRUE(package_mode);
    EXPECT_EQ(*package_mode->generate_filename(file, Resolution::HiRes), "CLIP_V01.mxf");

    s.mode = NamingMode::Variables;
    // Leaves the pattern alone to decide the name: {track}_x gives V01_x.mxf.
    s.prefix = "";
    auto variables = make_naming_engine(s);
    ASSERT_TRUE(variables);
    EXPECT_EQ(*variables->generate_filename(file, Resolution::HiRes), "V01_x.mxf");
}

TEST(PlanForGroups, ASlashChoiceAppliesToItsPackageOnly) {
    const fs::path m = "/m";
    std::vector<FileGroup> groups = group_files(
        {make_file(m / "a.mxf", "L/R"), make_file(m / "b.mxf", "P/Q"), make_file(m / "c.mxf", "X/Y")},
        kGroupingThresholdMbps);
    Settings s = plain_settings();  // combine with " - "
    // Choices are keyed by package name. L/R keeps its left part and X/Y is joined with "+"; P/Q
    // has no entry and falls back to the settings, giving "P - Q".
    SlashChoices choices{{"L/R", {SlashMode::Left, " - "}}, {"X/Y", {SlashMode::Combine, "+"}}};
    auto plan = plan_for_groups(groups, s, choices);
    ASSERT_TRUE(plan);
    ASSERT_EQ(plan->size(), 3u);
    EXPECT_EQ((*plan)[0].target, m / "L_V01.mxf");
    EXPECT_EQ((*plan)[1].target, m / "P - Q_V01.mxf");
    EXPECT_EQ((*plan)[2].target, m / "X+Y_V01.mxf");

    // No groups is an empty plan and not a failure, even when choices for absent packages are
    // passed in.
    EXPECT_TRUE(plan_for_groups({}, s, choices)->empty());
}

// A scratch folder for tests whose result depends on which files exist.
class PlanViewOnDisk : public ::testing::Test {
protected:
    // Creates the file and returns its path, so one call can both put it on disk and name it in
    // the analysis.
    fs::path touch(const fs::path& name) {
        fs::path p = dir / name;
        test::write_file(p, "x");
        return p;
    }
    TempDir tmp;
    // Initialised from tmp, so it must stay declared after it: members are built in declaration
    // order.
    fs::path dir = tmp.path();
};

// One folder spelled two ways ("/m/" and "/m//") still gives both files the same target.
TEST_F(PlanViewOnDisk, TargetsSpelledWithARunOfSlashesAreOneTarget) {
    touch("b.mxf");
    Analysis analysis;
    // The double slash is put together as text, because joining paths with / would add a single
    // separator.
    analysis.files = {make_file(touch("a.mxf"), "A"), make_file(fs::path(dir.native() + "//b.mxf"), "B")};
    Settings s = plain_settings();
    s.mode = NamingMode::Variables;
    // The pattern leaves the package out, so both video files on track 1 are named clip_V01.mxf.
    s.pattern = "clip_{track}";
    PlanView view = compute_plan_view(analysis, s, {}, true);
    EXPECT_EQ(flags(view), (std::vector<bool>{true, true}));
    // A single line stands for the pair, and it shows the target in the second file's spelling.
    EXPECT_EQ(view.conflicts, (std::vector<std::string>{"duplicate target: " + dir.native() + "//clip_V01.mxf"}));
}

TEST_F(PlanViewOnDisk, TwoPackagesWithOneNewNameAreBothFlaggedAndReportedOnce) {
    Analysis analysis;
    analysis.files = {make_file(touch("a.mxf"), "A"), make_file(touch("b.mxf"), "B")};
    Settings s = plain_settings();
    s.mode = NamingMode::Variables;
    s.pattern = "clip_{track}";
    // With the check on, both rows are flagged, since neither file has a better claim to the name,
    // but the target is reported once.
    PlanView view = compute_plan_view(analysis, s, {}, true);
    EXPECT_EQ(new_names(view), (std::vector<std::string>{"clip_V01.mxf", "clip_V01.mxf"}));
    EXPECT_EQ(flags(view), (std::vector<bool>{true, true}));
    EXPECT_EQ(view.conflicts, (std::vector<std::string>{"duplicate target: " + (dir / "clip_V01.mxf").string()}));

    // Once processed (no check) the same plan shows no flag and no conflict.
    PlanView done = compute_plan_view(analysis, s, {}, false);
    EXPECT_EQ(new_names(done), new_names(view));
    EXPECT_EQ(flags(done), (std::vector<bool>{false, false}));
    EXPECT_TRUE(done.conflicts.empty());
}

TEST_F(PlanViewOnDisk, TheDiskFlagsOnlyTargetsHeldByAnotherFile) {
    // CLIP_V01.mxf already carries its new name; OTHER's target is taken by a stranger, also
    // through a symbolic link, and a dangling link does not count.
    Analysis analysis;
    // Each file stands for one case: already at its target, target taken by a file, target taken
    // through a link, and target held by a link that leads nowhere. In the view they are ordered
    // by package name.
    analysis.files = {make_file(touch("CLIP_V01.mxf"), "CLIP"), make_file(touch("o.mxf"), "OTHER"),
                      make_file(touch("l.mxf"), "LINKED"), make_file(touch("d.mxf"), "DANGLING")};
    touch("OTHER_V01.mxf");
    // The link leads to a file that exists, so the name counts as taken.
    fs::create_symlink(dir / "o.mxf", dir / "LINKED_V01.mxf");
    // Nothing exists behind this link, so its row must stay unflagged.
    fs::create_symlink(dir / "nowhere", dir / "DANGLING_V01.mxf");
    PlanView view = compute_plan_view(analysis, plain_settings(), {}, true);
    ASSERT_EQ(view.groups.size(), 4u);  // CLIP, DANGLING, LINKED, OTHER
    EXPECT_EQ(view.groups[0].package_name, "CLIP");
    // CLIP's target is the file itself, so it is no conflict. The order is CLIP, DANGLING, LINKED,
    // OTHER, which puts the two flags last.
    EXPECT_EQ(flags(view), (std::vector<bool>{false, false, true, true}));
    // The dangling link is no file to lose, but check_conflicts is the core's word on it.
    std::vector<std::string> expected_tail = {"target exists: " + (dir / "LINKED_V01.mxf").string(),
                                              "target exists: " + (dir / "OTHER_V01.mxf").string()};
    // Needed before the last two lines are cut out below: stepping back two from the end of a
    // shorter list is undefined.
    ASSERT_GE(view.conflicts.size(), 2u);
    // Compares the tail only, which leaves room for a line about the dangling link before it.
    EXPECT_EQ(std::vector<std::string>(view.conflicts.end() - 2, view.conflicts.end()), expected_tail);
}

TEST(PlanView, APlanThatCannotBeBuiltIsOneConflictLineWithoutGroups) {
    Analysis analysis;
    analysis.files = {make_file("/", "A")};  // a path with no folder of its own to rename in
    analysis.failures = {{"/m/bad.mxf", "IO error: Permission denied (os error 13)"}};
    Settings s = plain_settings();
    PlanView view = compute_plan_view(analysis, s, {}, true);
    EXPECT_TRUE(view.groups.empty());
    // One file without a parent folder fails the whole plan, and the reason takes the place of the
    // conflicts.
    EXPECT_EQ(view.conflicts, (std::vector<std::string>{"Invalid naming pattern: No parent folder for /"}));
    // Files the analysis could not read are listed as path and reason, whether or not the plan
    // could be built.
    EXPECT_EQ(view.errors, (std::vector<std::string>{"/m/bad.mxf: IO error: Permission denied (os error 13)"}));
}

TEST(PlanView, WithoutADestinationTheNamesShowAndNothingIsAConflict) {
    // Choosing the folder is the Process button's reason, not a naming conflict.
    Analysis analysis;
    analysis.files = {make_file("/m/a.mxf", "A")};
    Settings s = plain_settings();
    // Neither in place nor with a destination set. The view still shows names, while
    // build_job_plan refuses the same settings.
    s.in_place = false;
    PlanView view = compute_plan_view(analysis, s, {}, true);
    EXPECT_TRUE(view.conflicts.empty());
    ASSERT_EQ(view.groups.size(), 1u);
    EXPECT_FALSE(view.groups[0].items.empty());
}

TEST(PlanView, GroupRecordsCarryBadgesTracksAndTheIncompletePackageNote) {
    MxfFile video = make_file("/card/CLIP.V01.mxf", "CLIP");
    video.metadata.codec = "DNxHD 145";
    video.metadata.file_package_id = "fp-v";
    // The video refers to three essences. The group's files supply fp-v and fp-a1, so fp-a2 is the
    // one reported as "1 of 3 essences missing".
    video.metadata.referenced_package_ids = {"fp-v", "fp-a1", "fp-a2"};
    MxfFile audio = make_file("/card/CLIP.A02.mxf", "CLIP", TrackType::Audio, 2);
    audio.metadata.file_package_id = "fp-a1";
    audio.metadata.audio_sample_rate = 48000.0;
    audio.metadata.audio_quantization_bits = 24;
    MxfFile proxy = make_file("/card/proxy/SND.A01.mxf", "SND", TrackType::Audio, 1);  // audio only, no codec
    // 48000 * 1000 / 1001 is about 47952.05 Hz, which the badge must show as 47.952 kHz.
    proxy.metadata.audio_sample_rate = 48000.0 * 1000 / 1001;
    proxy.metadata.audio_quantization_bits = 16;
    // Copies of the first proxy file, each given its own path, name and track. The bit depth
    // decides whether a copy adds a sound format to the badge.
    MxfFile proxy_b = proxy;
    proxy_b.path = "/card/proxy/SND.A02.mxf";
    proxy_b.file_name = "SND.A02.mxf";
    proxy_b.track.track_number = 2;
    proxy_b.metadata.audio_quantization_bits = 24;
    MxfFile proxy_c = proxy;  // the first format again: listed once
    proxy_c.path = "/card/proxy/SND.A03.mxf";
    proxy_c.file_name = "SND.A03.mxf";
    proxy_c.track.track_number = 3;
    Analysis analysis;
    analysis.files = {video, audio, proxy, proxy_b, proxy_c};
    // Default settings this time, so the resolution marker appears in the names, as "_Lo_" does
    // below.
    PlanView view = compute_plan_view(analysis, Settings{}, {}, false);
    ASSERT_EQ(view.groups.size(), 2u);

    const GroupView& clip = view.groups[0];
    EXPECT_EQ(clip.package_name, "CLIP");
    EXPECT_EQ(clip.codec, "DNxHD 145");
    EXPECT_EQ(clip.sound, "48 kHz 24-bit");  // the video file has no sound format
    EXPECT_EQ(clip.resolution, "LoRes");  // a DNx codec without folder hint or bit rate
    EXPECT_EQ(clip.resolution_class, "lores");
    EXPECT_EQ(clip.missing, "1 of 3 essences missing");
    ASSERT_EQ(clip.items.size(), 2u);
    // The row's fields are track, present name, new name and conflict flag.
    EXPECT_EQ(clip.items[0], (PlanItemView{"V01", "CLIP.V01.mxf", "CLIP_Lo_V01.mxf", false}));
    EXPECT_EQ(clip.items[1], (PlanItemView{"A02", "CLIP.A02.mxf", "CLIP_Lo_A02.mxf", false}));

    const GroupView& snd = view.groups[1];
    EXPECT_EQ(snd.resolution, "LoRes");  // the "proxy" folder
    EXPECT_FALSE(snd.codec);
    // Two distinct formats in file order. Their sample rate is the same, so the difference lies in
    // 16 and 24 bits.
    EXPECT_EQ(snd.sound, "47.952 kHz 16-bit, 47.952 kHz 24-bit");
    // These files list no referenced packages, so there is nothing to count as missing.
    EXPECT_FALSE(snd.missing);

    MxfFile unknown = make_file("/m/U.V01.mxf", "U");
    unknown.metadata.codec = "Mystery";
    MxfFile hires = make_file("/m/H.V01.mxf", "H");
    // A bit rate of 220,000,000 is enough for HiRes here, without a codec or a telling folder
    // name.
    hires.metadata.bit_rate = 220'000'000;
    Analysis two;
    two.files = {unknown, hires};
    PlanView classes = compute_plan_view(two, Settings{}, {}, false);
    ASSERT_EQ(classes.groups.size(), 2u);
    // Group 0 is H although U was listed first, as the groups are sorted by package name.
    EXPECT_EQ(classes.groups[0].resolution_class, "hires");
    EXPECT_EQ(classes.groups[0].resolution, "HiRes");
    EXPECT_EQ(classes.groups[1].resolution_class, "unknown");
    EXPECT_EQ(classes.groups[1].resolution, "UnknownRes");
}

TEST(PlanView, NewNamesWithBytesThatAreNotUtf8AreShownWithReplacements) {
    // The byte 0xff cannot occur in valid UTF-8, so it must not reach a page that is sent as text.
    MxfFile file = make_file("/m/a.mxf", "CLIP\xff");
    file.file_name = "a.mxf";
    Analysis analysis;
    analysis.files = {file};
    PlanView view = compute_plan_view(analysis, plain_settings(), {}, false);
    ASSERT_EQ(new_names(view).size(), 1u);
    // Whatever the engine does with the byte, the view holds valid UTF-8 only.
    const std::string name = new_names(view)[0];
    EXPECT_EQ(name.find('\xff'), std::string::npos) << name;
}

TEST(BuildJobPlan, ReturnsThePlanInGroupOrderWithItsConflicts) {
    TempDir tmp;
    // Takes the name that package B is about to get, which makes the one expected conflict.
    test::write_file(tmp / "B_V01.mxf", "someone else");
    // Listed as B then A, while the plan comes back as A then B. The sources need not exist, since
    // the check looks at targets.
    std::vector<MxfFile> files = {make_file(tmp / "b.mxf", "B"), make_file(tmp / "a.mxf", "A")};
    auto job = build_job_plan(files, plain_settings(), {});
    ASSERT_TRUE(job);
    ASSERT_EQ(job->plan.size(), 2u);
    EXPECT_EQ(job->plan[0].target, tmp / "A_V01.mxf");
    EXPECT_EQ(job->plan[1].target, tmp / "B_V01.mxf");
    // A conflict does not make the call fail; the plan is returned together with it.
    EXPECT_EQ(job->conflicts, (std::vector<std::string>{"target exists: " + (tmp / "B_V01.mxf").string()}));

    Settings copy = plain_settings();
    // Neither in place nor a destination: now no plan comes back, only the reason.
    copy.in_place = false;
    auto failed = build_job_plan(files, copy, {});
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error(), "Invalid naming pattern: Destination required unless in-place");
}

TEST(MediaSignature, SortedDistinctNamesThenCameraLetters) {
    struct Case {
        const char* name;
        std::vector<MxfFile> files;
        const char* signature;
    };
    const Case cases[] = {
        {"two cameras", {make_file("/m/b.mxf", "B002", TrackType::Video, 2), make_file("/m/a.mxf", "A001")},
         "A001,B002|A,B"},
        {"empty", {}, "|"},
        {"one name in two classes, one letter",
         {make_file("/hires/a.mxf", "A001"), make_file("/proxy/a.mxf", "A001")},
         "A001|A"},
        {"audio only and track 0 give no letter",
         {make_file("/m/s.mxf", "SND", TrackType::Audio, 3), make_file("/m/z.mxf", "ZERO", TrackType::Video, 0)},
         "SND,ZERO|"},
    };
    // The part before the bar holds the sorted distinct package names, the part after it one
    // letter per camera. Video tracks 2 and 1 named B002 and A001 give "A001,B002|A,B". An empty
    // job still has the bar.
    for (const Case& c : cases) EXPECT_EQ(media_signature(c.files), c.signature) << c.name;
}

// ---- the Analysis column's memo ---------------------------------------------------------

class Memo : public ::testing::Test {
protected:
    // Two analysed jobs with the first selected, so a test can tell changes to the shown job from
    // changes to the other.
    void SetUp() override {
        Job job;
        job.id = 0;
        job.folders = {"/m"};
        job.state = JobState::Ready{};
        job.analysis = Analysis{};
        job.analysis->files = {make_file("/m/a.mxf", "A"), make_file("/m/b.mxf", "B")};
        state.jobs.push_back(job);
        // push_back stored a copy, so the same local object can be altered to make the second job.
        job.id = 1;
        job.analysis->files = {make_file("/m/c.mxf", "C")};
        state.jobs.push_back(job);
        state.selected = 0;
    }
    // Computations caused by the change.
    unsigned long after(const std::function<void(AppState&)>& change) {
        // Counts across one change and one view request, so a change that leaves the kept view
        // valid gives 0.
        unsigned long before = memo.computations();
        change(state);
        (void)memo.view(state);
        return memo.computations() - before;
    }

    AppState state;
    PlanMemo memo;
};

TEST_F(Memo, ComputesOncePerChangeOfWhatTheViewIsMadeOf) {
    // The first request has nothing to reuse and must compute, which also gives the table below
    // its starting point.
    ASSERT_TRUE(memo.view(state));
    EXPECT_EQ(memo.computations(), 1u);
    struct Case {
        const char* name;
        std::function<void(AppState&)> change;
        unsigned long computations;
    };
    // The rows run in order on one state and build on each other: "back to the first" needs the
    // job switch before it, and "ready again" needs the processing rows. Going back to the first
    // job costs a computation, so the previous view was not kept.
    const Case cases[] = {
        {"nothing", [](AppState&) {}, 0},
        {"a keystroke in the pattern", [](AppState& s) { s.settings.pattern += "x"; }, 1},
        {"the destination", [](AppState& s) { s.settings.destination = "/out"; }, 1},
        {"a slash choice", [](AppState& s) { s.jobs[0].slash_choices["A"] = {SlashMode::Left, " - "}; }, 1},
        {"another job selected", [](AppState& s) { s.selected = 1; }, 1},
        {"back to the first", [](AppState& s) { s.selected = 0; }, 1},
        {"another job's progress", [](AppState& s) { s.jobs[1].state = JobState::Analyzing{1, 5}; }, 0},
        {"Process pressed (the check goes off)", [](AppState& s) { s.jobs[0].state = JobState::Processing{0, 0}; }, 1},
        {"processing progress", [](AppState& s) { s.jobs[0].state = JobState::Processing{1, 2}; }, 0},
        {"done", [](AppState& s) { s.jobs[0].state = JobState::Done{}; }, 0},
        {"a report", [](AppState& s) { s.jobs[0].report = ExecutionReport{}; }, 0},
        {"ready again (the check comes on)", [](AppState& s) { s.jobs[0].state = JobState::Ready{}; }, 1},
        {"a new analysis of the same size", [](AppState& s) {
             // Replaces the analysis by one with as many files as before, so comparing sizes would
             // miss the change.
             Analysis fresh = *s.jobs[0].analysis;
             fresh.files[0].metadata.package_name = "Z";
             s.jobs[0].analysis = std::move(fresh);
         }, 1},
        {"the same storage changed in place", [](AppState& s) { s.jobs[0].analysis->files[1].file_name = "q.mxf"; }, 1},
        {"another job removed (the vector moves)", [](AppState& s) { s.jobs.erase(s.jobs.begin() + 1); }, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(after(c.change), c.computations) << c.name;
    // The job is Ready again at the end, so the fresh view is computed with the check on.
    EXPECT_EQ(*memo.view(state), compute_plan_view(*state.jobs[0].analysis, state.settings,
                                                   state.jobs[0].slash_choices, true));
}

TEST_F(Memo, AProgressBurstThroughTheReducerComputesNothing) {
    // Processing turns the check off. The view requested next settles that change before the
    // counting starts.
    state.jobs[0].state = JobState::Processing{0, 0};
    (void)memo.view(state);
    unsigned long before = memo.computations();
    for (std::uint64_t i = 1; i <= 500; ++i) {
        // Goes through the reducer, as real progress does, so this also shows that the reducer
        // leaves the memo's inputs untouched.
        apply_event(state, AppEvent::ProcessingProgress{0, i, 500});
        (void)memo.view(state);
    }
    EXPECT_EQ(memo.computations(), before);
}

TEST_F(Memo, NothingToShowWithoutASelectedAnalysedJob) {
    state.selected.reset();
    EXPECT_EQ(memo.view(state), nullptr);
    // An id that belongs to no job has to behave like no selection.
    state.selected = 7;
    EXPECT_EQ(memo.view(state), nullptr);
    state.selected = 0;
    state.jobs[0].analysis.reset();
    EXPECT_EQ(memo.view(state), nullptr);
}


// The memo writes each change of the settings into the rows it keeps; after every change the
// view is the one computed afresh, also after a plan that failed (no rows) and one that works
// again.
TEST(MemoRows, EveryViewIsTheOneComputedAfresh) {
    TempDir dir;
    // Package B is to be renamed to this name in the same folder, so the check has something to
    // report while it is on.
    test::write_file(dir / "B_V01.mxf", "x");
    AppState state;
    Job job;
    job.id = 0;
    job.state = JobState::Ready{};
    job.analysis = Analysis{};
    // The third package holds a slash, for the slash choice further down to act on.
    job.analysis->files = {make_file(dir / "a.mxf", "A"), make_file(dir / "b.mxf", "B"),
                           make_file(dir / "c.mxf", "A / C", TrackType::Audio, 2)};
    for (int i = 0; i < 40; ++i)  // enough files in one folder for the check to list it
        job.analysis->files.push_back(make_file(dir / ("x" + std::to_string(i) + ".mxf"), "X" + std::to_string(i)));
    job.analysis->files.push_back(make_file("/", "Root"));  // no folder of its own: in place fails
    job.analysis->failures = {{dir / "bad.mxf", "Not an MXF file"}};
    state.jobs.push_back(std::move(job));
    state.selected = 0;
    // Starts with a destination, where the file without a parent folder can still be planned.
    // Switching to in place makes the same files fail.
    state.settings.in_place = false;
    state.settings.destination = dir.path();

    // Each change applies to the state the earlier ones left, so the order matters: the keystroke
    // falls while the plan fails, and the next row has to recover from having no rows.
    const std::pair<const char*, std::function<void(AppState&)>> changes[] = {
        {"first view", [](AppState&) {}},
        {"variables mode", [](AppState& s) { s.settings.mode = NamingMode::Variables; s.settings.pattern = "{camera}"; }},
        {"a pattern giving every file one name", [](AppState& s) { s.settings.pattern = "same"; }},
        {"in place: the plan fails", [](AppState& s) { s.settings.in_place = true; }},
        {"a keystroke while it fails", [](AppState& s) { s.settings.pattern = "same2"; }},
        {"into the destination again", [](AppState& s) { s.settings.in_place = false; }},
        {"package names", [](AppState& s) { s.settings.mode = NamingMode::PackageName; }},
        {"a slash choice", [](AppState& s) { s.jobs[0].slash_choices["A / C"] = {SlashMode::Right, "+"}; }},
        {"no marker", [](AppState& s) { s.settings.res_marker = false; }},
        {"the check off", [](AppState& s) { s.jobs[0].state = JobState::Processing{0, 1}; }},
        {"the check on", [](AppState& s) { s.jobs[0].state = JobState::Ready{}; }},
        {"no destination yet", [](AppState& s) { s.settings.destination.reset(); }},
    };
    // One memo serves the whole run. A new one per change would compute afresh and prove nothing.
    PlanMemo memo;
    for (const auto& [name, change] : changes) {
        change(state);
        const Job& j = state.jobs[0];
        ASSERT_NE(memo.view(state), nullptr) << name;
        // The check is passed as on just when the job is Ready, which is the condition the memo
        // must follow by itself.
        EXPECT_EQ(*memo.view(state), compute_plan_view(*j.analysis, state.settings, j.slash_choices,
                                                       j.state.is<JobState::Ready>()))
            << name;
    }
}

// The job groups each analysis once: the grouping handed over with the analysis is the one
// every view reads, and a change of the files is a new grouping.
TEST(JobGrouping, TheAnalysisIsGroupedOnceAndAgainOnlyWhenItChanges) {
    Analysis analysis;
    analysis.files = {make_file("/m/a.mxf", "A"), make_file("/m/b.mxf", "B", TrackType::Audio, 1)};
    // Made beforehand, the way a worker would hand it over, and shared so that its identity can be
    // compared later.
    auto grouped = std::make_shared<const GroupedAnalysis>(group_analysis(analysis));
    AppState state;
    Job job;
    job.id = 3;
    job.state = JobState::Analyzing{0, 2};
    state.jobs.push_back(std::move(job));
    apply_event(state, AppEvent::AnalysisDone{3, analysis, grouped});
    JobAnalysis& held = state.jobs[0].analysis;
    // Compares pointers, not contents: an equal but newly built grouping would fail.
    EXPECT_EQ(held.shared_grouped(), grouped);

    // Changes the job's own copy of the files, after which the grouping handed over no longer
    // matches.
    held->files.push_back(make_file("/m/c.mxf", "C"));
    ASSERT_NE(held.shared_grouped(), grouped);
    ASSERT_EQ(held.grouped().groups.size(), 3u);
    EXPECT_EQ(held.grouped().groups[2].package_name, "C");

    // Without a grouping from the worker the job groups the analysis itself, once.
    apply_event(state, AppEvent::AnalysisDone{3, analysis});
    // Read through as_const, so that merely looking cannot count as a change to the analysis.
    const auto first = std::as_const(state.jobs[0].analysis).shared_grouped();
    // Two groups, because the local analysis never received the third file.
    EXPECT_EQ(first->groups.size(), 2u);
    EXPECT_EQ(std::as_const(state.jobs[0].analysis).shared_grouped(), first);
}


// A plan large enough to be named on several threads gives the rows of the one-thread plan, in
// plan order, and of two failing files the one first in plan order.
TEST(LargePlanView, NamesOnSeveralThreadsInPlanOrder) {
    Analysis analysis;
    // 30 packages of 1,000 files make 30,000. Where i is a multiple of 3 the file is video track
    // 1, otherwise audio track 2 or 3.
    for (int p = 0; p < 30; ++p)
        for (int i = 0; i < 1'000; ++i)
            analysis.files.push_back(make_file(fmt::format("/m/P{:02}/C{:04}.mxf", p, i), fmt::format("P{:02}", p),
                                               i % 3 ? TrackType::Audio : TrackType::Video, std::uint8_t(1 + i % 3)));
    Settings s = plain_settings();
    s.mode = NamingMode::Variables;
    s.pattern = "{package_name}_{track}";
    const PlanView view = compute_plan_view(analysis, s, {}, false);
    const GroupedAnalysis grouped = group_analysis(analysis);
    // The reference plan, built from the same analysis and settings.
    auto plan = plan_for_groups(grouped.groups, s, {});
    ASSERT_TRUE(plan);
    std::vector<std::string> expected;
    // Takes the bare file name of each target, the form in which the view's rows hold it.
    for (const PlanItem& item : *plan) expected.push_back(fs::path(item.target.native()).filename().string());
    EXPECT_EQ(new_names(view), expected);

    // Index 5,000 is the first file of P05 and 25,000 the first of P25. Neither path has a parent
    // folder, and the different spellings show which failure was reported: it must be the earlier
    // one, whichever thread finishes first.
    analysis.files[5'000].path = CompactPath("//");
    analysis.files[25'000].path = CompactPath("/");
    const PlanView failed = compute_plan_view(analysis, s, {}, false);
    EXPECT_TRUE(failed.groups.empty());
    EXPECT_EQ(failed.conflicts, std::vector<std::string>{"Invalid naming pattern: No parent folder for //"});
}

}  // namespace
}  // namespace vesk
