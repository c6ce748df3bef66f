// The streaming writer's texts against a JSON library's own: every byte that needs escaping,
// at every place relative to the eight-byte steps in which plain text is taken, and text that
// is not UTF-8, which the writer replaces as utf8_lossy does.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "core/utf8.h"
#include "tools/vesk-cli/json_writer.h"

namespace vesk::cli {
namespace {

std::string written(std::string_view text) {
    std::string out;
    JsonWriter w(out);
    w.value(text);
    return out;
}

TEST(JsonWriter, TextsAreTheLibrarysJson) {
    std::vector<std::string> texts = {"", "A001C003_240314_R1AB.V01.5A3C1B2D.mxf", "urn:smpte:umid:060a2b34.01010105",
                                      "caf\xc3\xa9 \xe2\x80\x94 \xf0\x9f\x8e\xac", "\x7f/"};
    for (int c = 0; c < 0x80; ++c)
        for (std::size_t at = 0; at < 18; ++at) {
            std::string text(17, 'x');
            text.insert(at, 1, static_cast<char>(c));
            texts.push_back(text);
        }
    for (const auto& text : texts) EXPECT_EQ(written(text), nlohmann::json(text).dump()) << text;
}

TEST(JsonWriter, TextThatIsNotUtf8IsReplacedFirst) {
    for (const std::string& bad : {std::string("\xff"), std::string("\xc3"), std::string("\xed\xa0\x80"),
                                   std::string("\xf0\x9f\x8e")})
        for (std::size_t at = 0; at < 12; ++at) {
            std::string text = "CLIP_V01_\"q\"_" + std::string(at, 'a');
            text.insert(at, bad);
            const std::string replaced = utf8_lossy(text);
            ASSERT_TRUE(is_utf8(replaced));
            EXPECT_EQ(written(text), nlohmann::json(replaced).dump()) << at;
        }
}

}  // namespace
}  // namespace vesk::cli
