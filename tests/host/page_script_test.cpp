#include "gui/host/gtk/page_script.h"

#include <gtest/gtest.h>

namespace {

using vesk::gtk::js_string_literal;

struct LiteralCase {
    std::string text;
    std::string literal;
};

class JsStringLiteral : public testing::TestWithParam<LiteralCase> {};

TEST_P(JsStringLiteral, QuotesAndEscapesSoTheTextCannotEndTheCall) {
    EXPECT_EQ(js_string_literal(GetParam().text), GetParam().literal);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, JsStringLiteral,
    testing::Values(LiteralCase{"", R"("")"},
                    LiteralCase{R"({"type":"patch"})", R"("{\"type\":\"patch\"}")"},
                    LiteralCase{"a\\b\nc", R"("a\\b\nc")"},
                    LiteralCase{"\");alert(1);(\"", R"("\");alert(1);(\"")"},
                    // Line and paragraph separators end a line in older script parsers.
                    LiteralCase{"x\u2028y\u2029z", R"("x\u2028y\u2029z")"},
                    LiteralCase{"caf\u00e9 \u2192", "\"caf\u00e9 \u2192\""},
                    // Invalid UTF-8 is replaced rather than producing a broken literal.
                    LiteralCase{std::string("a\xff" "b"), "\"a\xef\xbf\xbd" "b\""}));

}  // namespace
