// The page on a host: document, message handling, the event loop and coalesced region patches.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <thread>

#include "gui/page/app_page.h"
#include "tests/gui/fake_host.h"
#include "tests/support/test_support.h"

namespace vesk {
namespace {

using test::FakeHost;
using test::TempDir;

// Drives the page through a fake host that records what is sent and runs queued idle work on
// demand. A test asks for the document, sends "ready", then feeds messages, drops or events from a
// sender. Messages and drops change the state at once, while events wait for a drain and rendering
// follows as idle work, so a test runs the host until it is quiet before counting patches. Nothing
// goes to the host before "ready", which is answered with all regions; later patches carry the
// regions that changed.
std::string chip_label_of(const AppState& s, JobId id) {
    const Job* job = s.find_job(id);
    // An unknown job gives an empty label, so a polling condition can call this safely before the
    // job exists.
    return job ? job->state.chip().label : "";
}

TEST(Page, DocumentHasStrictPolicyAndEveryRegion) {
    FakeHost host;
    page::AppPage page(host, {.frame_interval = std::chrono::microseconds(0)});
    std::string doc = page.document_html({.transport_script = "window.veskTransport={send(){}};",
                                          .connect_src = "ws://127.0.0.1:4567"});
    std::smatch m;
    // The nonce is taken from the policy itself and then looked for on the elements. The test
    // stops if there is none, as m[1] would be meaningless.
    ASSERT_TRUE(std::regex_search(doc, m, std::regex("script-src 'nonce-([A-Za-z0-9+/=]+)'")));
    std::string nonce = m[1];
    EXPECT_NE(doc.find("default-src 'none'"), std::string::npos);
    EXPECT_NE(doc.find("connect-src ws://127.0.0.1:4567;"), std::string::npos);
    EXPECT_NE(doc.find("img-src data:; font-src data:"), std::string::npos);
    // Inline code has to be admitted by the nonce alone; this keyword would admit any inline
    // script or style.
    EXPECT_EQ(doc.find("unsafe-inline"), std::string::npos);
    // Nothing is loaded from anywhere but the document itself.
    EXPECT_FALSE(std::regex_search(doc, std::regex(R"((src|href)=\"?(https?:|//)|url\((['\"])?(https?:|//))")));
    // Every script and style element carries the nonce.
    std::size_t scripts = 0;
    // Stepping pos by one moves the next search past the match just found.
    for (std::size_t pos = 0; (pos = doc.find("<script", pos)) != std::string::npos; ++pos, ++scripts) {
        // The opening text <script nonce=" has 15 characters and the closing quote makes 16, to
        // which the nonce's own length is added.
        EXPECT_EQ(doc.compare(pos, 16 + nonce.size(), "<script nonce=\"" + nonce + "\""), 0);
    }
    EXPECT_EQ(scripts, 3u);  // transport, morph library, bridge
    EXPECT_NE(doc.find("<style nonce=\"" + nonce + "\">"), std::string::npos);
    EXPECT_NE(doc.find("<title>Quorel | Vesk</title>"), std::string::npos);
    // Patches address regions by id, so the document must already hold these elements.
    for (const char* id : {"header", "sources", "analysis", "processed", "modals", "footer"}) {
        EXPECT_NE(doc.find(std::string("id=\"") + id + "\""), std::string::npos) << id;
    }
    // Image and font are embedded as data, which the policy above requires.
    EXPECT_NE(doc.find("data:image/png;base64,iVBORw0KGgo"), std::string::npos);
    EXPECT_NE(doc.find("font-family:'Outfit'"), std::string::npos);
    EXPECT_NE(doc.find("Idiomorph"), std::string::npos);
}

TEST(Page, ConnectSourceThatCouldWidenThePolicyIsRefused) {
    FakeHost host;
    page::AppPage page(host, {.frame_interval = std::chrono::microseconds(0)});
    // A semicolon would begin another directive, a star admits any host, the third is an ordinary
    // web origin, and the last smuggles in a keyword after a space.
    for (const char* bad : {"ws://a; script-src *", "*", "https://example.org", "ws://x 'unsafe-inline'"}) {
        std::string doc = page.document_html({.transport_script = "", .connect_src = bad});
        // The whole value is replaced by 'none', so no part of a refused source survives.
        EXPECT_NE(doc.find("connect-src 'none';"), std::string::npos) << bad;
    }
}

TEST(Page, DroppedFolderBecomesJobThatAnalysesToReady) {
    TempDir dir;
    // None of the ten is a real MXF file, so each ends as a failure of its own while the job as a
    // whole still becomes Ready.
    for (int i = 0; i < 10; ++i) test::write_file(dir / ("clip" + std::to_string(i) + ".mxf"), "not mxf");
    FakeHost host;
    page::AppPage page(host, {.frame_interval = std::chrono::microseconds(0)});
    (void)page.document_html({});
    page.on_message(R"({"event":"ready"})");
    ASSERT_EQ(host.sent.size(), 1u);  // the full render answering "ready"

    // The inner braces make a one-element JSON array. A bare string for "paths" would be refused.
    page.on_message(nlohmann::json{{"event", "drop"}, {"paths", {dir.path().string()}}}.dump());
    ASSERT_EQ(page.state().jobs.size(), 1u);
    EXPECT_EQ(page.state().selected, JobId{0});
    // The analysis runs in the background, so the host is pumped until its result has reached the
    // state.
    ASSERT_TRUE(host.run_until([&] { return chip_label_of(page.state(), 0) == "Ready"; }));
    const Job& job = page.state().jobs[0];
    ASSERT_TRUE(job.analysis);
    EXPECT_EQ(job.analysis->failures.size(), 10u);
    // The state turns Ready before the page is drawn, so the queued render must run before the
    // patches are read.
    host.run_until_quiet();
    std::string last_sources;
    // Earlier patches may show progress; the last one for the column is what the user ends up
    // seeing.
    for (auto& [id, html] : host.patched_regions()) {
        if (id == "sources") last_sources = html;
    }
    EXPECT_NE(last_sources.find("<span class=\"chip ready\">Ready</span>"), std::string::npos);
}

TEST(Page, BurstOfEventsGivesOneRenderAndOnlyChangedRegions) {
    FakeHost host;
    page::AppPage page(host, test::quiet_page());
    (void)page.document_html({});
    page.on_message(R"({"event":"ready"})");
    page.on_drop({"/media/CARD_01"});
    // Lets the drop's own render finish, so that the counts taken next start from a settled page.
    host.run_until_quiet();
    std::size_t before = host.sent.size();
    unsigned long renders_before = page.renders();

    EventSender tx = page.sender();
    // The 500 events are queued before the host runs again, so one drain takes them together and
    // the last, 500/500, is what gets drawn.
    for (std::uint64_t i = 1; i <= 500; ++i) tx.send(AppEvent::AnalysisProgress{0, i, 500});
    host.run_until_quiet();
    EXPECT_EQ(chip_label_of(page.state(), 0), "Analyzing 500/500");
    EXPECT_EQ(page.renders() - renders_before, 1u);
    ASSERT_EQ(host.sent.size(), before + 1);
    auto patch = nlohmann::json::parse(host.sent.back());
    std::vector<std::string> ids;
    for (const auto& r : patch["regions"]) ids.push_back(r["id"]);
    // Only the job card's column changed.
    EXPECT_EQ(ids, (std::vector<std::string>{"sources"}));
}

TEST(Page, RendersArePacedToOnePerFrameWhileEventsStream) {
    constexpr auto kFrame = std::chrono::milliseconds(20);
    FakeHost host;
    // A start_thread that does nothing keeps the analysis from running, so the progress seen comes
    // from the producer below.
    page::AppPage page(host, {.start_thread = [](std::function<void()>) {}, .frame_interval = kFrame});
    (void)page.document_html({});
    page.on_message(R"({"event":"ready"})");
    page.on_drop({"/media/CARD_01"});
    // Sends from another thread with its own copy of the sender. 400 events at least 250
    // microseconds apart take at least 100 ms, about five frames of 20 ms, so three or more
    // renders can be expected.
    std::thread producer([tx = page.sender()] {
        for (std::uint64_t i = 1; i <= 400; ++i) {
            tx.send(AppEvent::AnalysisProgress{0, i, 400});
            std::this_thread::sleep_for(std::chrono::microseconds(250));
        }
    });
    ASSERT_TRUE(host.run_until([&] {
        return !host.sent.empty() && host.sent.back().find("Analyzing 400/400") != std::string::npos;
    }));
    producer.join();
    // Renders run as idle work, each no sooner than a frame after the one before.
    ASSERT_GE(host.idle_started_at.size(), 3u);
    for (std::size_t i = 1; i < host.idle_started_at.size(); ++i) {
        // Compares start times of neighbouring idle runs; a shorter gap means a render was not
        // held back for its frame.
        EXPECT_GE(host.idle_started_at[i] - host.idle_started_at[i - 1], kFrame) << i;
    }
    EXPECT_LT(host.sent.size(), 400u);
}

TEST(Page, NothingIsSentBeforeThePageIsReady) {
    FakeHost host;
    page::AppPage page(host, test::quiet_page());
    (void)page.document_html({});
    // The drop is taken into the state although the page cannot show it yet.
    page.on_drop({"/media/CARD_01"});
    host.run_until_quiet();
    EXPECT_TRUE(host.sent.empty());
    page.on_message(R"({"event":"ready"})");
    ASSERT_EQ(host.sent.size(), 1u);
    // The answer to "ready" holds the six regions and already includes the folder dropped before
    // it.
    EXPECT_EQ(nlohmann::json::parse(host.sent[0])["regions"].size(), 6u);
    EXPECT_NE(host.sent[0].find("CARD_01"), std::string::npos);
}

TEST(Page, MalformedAndUnknownMessagesChangeNothing) {
    FakeHost host;
    page::AppPage page(host, test::quiet_page());
    (void)page.document_html({});
    page.on_message(R"({"event":"ready"})");
    page.on_drop({"/media/A"});
    host.run_until_quiet();
    std::size_t sent = host.sent.size();
    // Covers text that is no JSON, JSON that is no object, fields missing or of the wrong type,
    // and ids that are negative, fractional or unknown. The last is a valid message with extra
    // text behind it.
    for (const char* text : {
             "", "not json", "[]", "42", "null", R"({"action":"remove_job","args":[0]})",
             R"({"event":5,"action":"remove_job","args":[0]})", R"({"event":"click","action":"remove_job","args":"0"})",
             R"({"event":"click","action":"remove_job","args":["0"]})", R"({"event":"click","action":"remove_job","args":[-1]})",
             R"({"event":"click","action":"remove_job","args":[0.5]})", R"({"event":"click","action":"remove_job"})",
             R"({"event":"click","action":"remove_job","args":[7]})", R"({"event":"click","action":"no_such_action","args":[0]})",
             R"({"event":"click","action":["remove_job"],"args":[0]})", R"({"event":"click","action":"remove_job","args":[0],"checked":"yes"})",
             R"({"event":"click","action":"remove_job","args":[0],"value":1})", R"({"event":"drop","paths":"/media/B"})",
             R"({"event":"drop","paths":[1]})", R"({"event":"drop"})", R"({"event":"ready","action":"remove_job"})",
             R"({"event":"click","action":"remove_job","args":[0]}trailing)"}) {
        page.on_message(text);
        host.run_until_quiet();
        ASSERT_EQ(page.state().jobs.size(), 1u) << text;
    }
    // Refused messages must not cause a patch either.
    EXPECT_EQ(host.sent.size(), sent);
    // The same action in proper form does remove the job, so the texts above failed for their form
    // and not because the action never works.
    page.on_message(R"({"event":"click","action":"remove_job","args":[0]})");
    EXPECT_TRUE(page.state().jobs.empty());
}

TEST(Page, DropZoneClickAsksForSeveralFoldersAndAddsOneJobEach) {
    FakeHost host;
    page::AppPage page(host, test::quiet_page());
    (void)page.document_html({});
    page.on_message(R"({"event":"click","action":"pick_folders","args":[]})");
    // Holds no value until the page asks the host for a chooser, so this must be checked before
    // reading it.
    ASSERT_TRUE(host.chooser_multiple);
    EXPECT_TRUE(*host.chooser_multiple);
    // Answers as the host would, with three folders at once. The last one added ends up selected.
    host.chooser_done({"/m/A", "/m/B", "/m/C"});
    ASSERT_EQ(page.state().jobs.size(), 3u);
    EXPECT_EQ(page.state().jobs[2].title(), "C");
    EXPECT_EQ(page.state().selected, JobId{2});
    host.chooser_done({});  // cancelled
    EXPECT_EQ(page.state().jobs.size(), 3u);
}

TEST(Page, WorkArrivingAfterThePageIsGoneIsDropped) {
    FakeHost host;
    // Declared outside the block so that the callback and the sender outlive the page they came
    // from.
    std::function<void(std::vector<std::filesystem::path>)> late_answer;
    EventSender tx;
    {
        page::AppPage page(host, test::quiet_page());
        (void)page.document_html({});
        page.on_message(R"({"event":"ready"})");
        page.on_drop({"/m/A"});
        tx = page.sender();
        tx.send(AppEvent::AnalysisProgress{0, 1, 2});  // posts a drain
        page.on_message(R"({"event":"click","action":"pick_folders","args":[]})");
        // A copy of the callback, kept to be called after the page is destroyed.
        late_answer = host.chooser_done;
    }
    const std::size_t sent_by_the_page = host.sent.size();
    ASSERT_GT(host.pending_idle(), 0u);  // a render was still queued for it
    // Both calls reach for a page that no longer exists and must neither crash nor queue work that
    // would be drawn.
    tx.send(AppEvent::AnalysisProgress{0, 2, 2});
    late_answer({"/m/B"});
    host.run_until_quiet();  // the drain and render queued for the old page find it gone
    EXPECT_EQ(host.sent.size(), sent_by_the_page);  // nothing rendered for a page that is gone
    EXPECT_EQ(host.pending_idle(), 0u);
}

}  // namespace
}  // namespace vesk
