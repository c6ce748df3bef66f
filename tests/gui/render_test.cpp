// The element tree and its renderer: text stays text, whatever it holds.
#include <gtest/gtest.h>

#include "gui/ui/base64.h"
#include "gui/ui/regions.h"
#include "gui/ui/render.h"

namespace vesk::ui {
namespace {

// Builds element trees, renders them to HTML and compares the exact text, so attribute order and
// escaping both matter. It also checks the steps that carry HTML to the page: RegionCache picks
// the regions that changed, and patch_message wraps regions as JSON. Base64 encoding is tested on
// its own.
TEST(Render, TextAndAttributesAreEscaped) {
    const std::string nasty = "\"><img src=x onerror=alert(1)>";
    Node n = el("div").title(nasty).attr("data-x", "<script>'&'</script>").text(nasty).text("<script>alert(1)</script>");
    EXPECT_EQ(render_html(n),
              "<div title=\"&quot;&gt;&lt;img src=x onerror=alert(1)&gt;\" "
              "data-x=\"&lt;script&gt;&#39;&amp;&#39;&lt;/script&gt;\">"
              "&quot;&gt;&lt;img src=x onerror=alert(1)&gt;&lt;script&gt;alert(1)&lt;/script&gt;</div>");
}

TEST(Render, StructureVoidElementsAndFlags) {
    // The empty class adds no extra space, the flag set to false writes no attribute, and br and
    // input get no closing tag.
    Node n = el("p").cls("a").cls("").cls("b c").add(el("br")).add(el("input").flag("disabled").flag("checked", false));
    EXPECT_EQ(render_html(n), "<p class=\"a b c\"><br><input disabled=\"\"></p>");
}

TEST(Render, CodeCarryingElementsAndAttributesAreNeverWritten) {
    // A refused element disappears with its contents, while its siblings stay. Names must match
    // exactly: Div is dropped, and so are attribute names holding a space or a quote.
    Node n = el("div")
                 .attr("onclick", "alert(1)")
                 .attr("OnLoad", "x")
                 .attr("bad name", "x")
                 .attr("x\"y", "x")
                 .add(el("script").text("alert(1)"))
                 .add(el("style").text("*{}"))
                 .add(el("iframe"))
                 .add(el("svg"))
                 .add(el("img src=x"))
                 .add(el("Div"))
                 .add(el("span").text("kept"));
    EXPECT_EQ(render_html(n), "<div><span>kept</span></div>");
}

TEST(Render, ActionsBecomeDataAttributes) {
    // The second binding overwrites [3] in place, which is why data-args still stands before
    // data-on-change.
    Node n = el("button").on("click", "remove_job", {std::uint64_t(3)}).on("change", "set_mode", "variables");
    EXPECT_EQ(render_html(n),
              "<button data-on-click=\"remove_job\" data-args=\"[&quot;variables&quot;]\" "
              "data-on-change=\"set_mode\"></button>");
    // One args attribute per element: the last binding's arguments win, so bind one action each.
    Node plain = el("div").on("click", "pick_folders");
    EXPECT_EQ(render_html(plain), "<div data-on-click=\"pick_folders\" data-args=\"[]\"></div>");
}

TEST(Render, StyleGoesThroughTheObjectModel) {
    EXPECT_EQ(render_html(el("div").style("width: 40%;")), "<div data-vesk-style=\"width: 40%;\"></div>");
}

TEST(Base64, StandardAlphabetWithPadding) {
    EXPECT_EQ(base64_encode(""), "");
    EXPECT_EQ(base64_encode("f"), "Zg==");
    EXPECT_EQ(base64_encode("fo"), "Zm8=");
    EXPECT_EQ(base64_encode("foo"), "Zm9v");
    EXPECT_EQ(base64_encode("foobar"), "Zm9vYmFy");
    // The explicit length keeps the zero byte, which would otherwise end the string. The bits of
    // FF FE 00 split into 63, 63, 56 and 0, giving //4A without padding.
    EXPECT_EQ(base64_encode(std::string("\xff\xfe\x00", 3)), "//4A");
}

TEST(RegionCache, SendsOnlyWhatChanged) {
    RegionCache cache;
    std::vector<Region> first = {{"a", "<i>1</i>"}, {"b", "<i>2</i>"}};
    // The first call returns both regions and remembers them, so the same call straight after
    // returns none.
    EXPECT_EQ(cache.changed(first), first);
    EXPECT_TRUE(cache.changed(first).empty());
    std::vector<Region> second = {{"a", "<i>1</i>"}, {"b", "<i>3</i>"}};
    EXPECT_EQ(cache.changed(second), (std::vector<Region>{{"b", "<i>3</i>"}}));
    // After a reset the cache remembers nothing, so even regions just sent are returned again.
    cache.reset();
    EXPECT_EQ(cache.changed(second), second);
}

TEST(RegionCache, PatchMessageCarriesIdsAndHtml) {
    auto j = nlohmann::json::parse(patch_message({{"sources", "<b>\"x\"</b>"}}));
    EXPECT_EQ(j["type"], "patch");
    ASSERT_EQ(j["regions"].size(), 1u);
    EXPECT_EQ(j["regions"][0]["id"], "sources");
    EXPECT_EQ(j["regions"][0]["html"], "<b>\"x\"</b>");
}

}  // namespace
}  // namespace vesk::ui
