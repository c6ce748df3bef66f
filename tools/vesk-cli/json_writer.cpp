/*
 * Appends JSON tokens to the caller's string and works out where commas go. Each key, value or
 * opening bracket first calls separate, which consults a stack with one flag per open container
 * and a flag for a key awaiting its value. Texts all pass through append_string, which copies
 * plain ASCII directly and otherwise repairs invalid UTF-8 and escapes. Nesting is not checked, so
 * callers must pair each begin with its end and each key with one value.
 */
#include "tools/vesk-cli/json_writer.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "core/utf8.h"
#include "core/rollback/path_text.h"

namespace vesk::cli {

namespace {

// How many bytes at the start of text are printable ASCII other than '"' and '\\', eight at a
// time: the bytes JSON takes as they are and UTF-8 needs no check for.
std::size_t plain_ascii_prefix(std::string_view text) {
    // Multiplying by ones repeats a byte in all eight positions. XOR with a repeated quote turns a
    // quote into 0, and has_zero_byte then sets that byte's high bit: 0 - 1 borrows to 0xFF. A
    // borrow may also mark a higher byte wrongly, but only beside a real hit, so testing for
    // nonzero stays exact.
    constexpr std::uint64_t ones = 0x0101010101010101ull, highs = 0x8080808080808080ull;
    const auto has_zero_byte = [](std::uint64_t x) { return (x - ones) & ~x & highs; };
    std::size_t i = 0;
    for (; i + 8 <= text.size(); i += 8) {
        std::uint64_t word;
        // memcpy reads the word without any alignment requirement. Byte order does not matter, as
        // only the presence of a special byte is tested.
        std::memcpy(&word, text.data() + i, 8);
        const std::uint64_t special = (word & highs) | ((word - 0x20 * ones) & ~word & highs) |
                                      has_zero_byte(word ^ ('"' * ones)) | has_zero_byte(word ^ ('\\' * ones));
        if (special) break;
    }
    // Finds the exact position within the word that stopped the loop above, and covers the last
    // bytes when fewer than eight remain.
    for (; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x20 || c >= 0x80 || c == '"' || c == '\\') break;
    }
    return i;
}

}  // namespace

// In {"a":1,"b":2} the key "a" finds its flag false and sets it, 1 only consumes after_key_, and
// "b" finds the flag true and adds the comma. Outside any container nothing is added.
void JsonWriter::separate() {
    if (after_key_) {
        after_key_ = false;
        return;
    }
    if (!has_element_.empty()) {
        if (has_element_.back()) out_ += ',';
        has_element_.back() = true;
    }
}

// separate must run before the push, so that the comma and the flag belong to the enclosing
// container.
void JsonWriter::open(char bracket) {
    separate();
    out_ += bracket;
    has_element_.push_back(false);
}

// Needs a matching open, since popping an empty stack is undefined. No separate here, or a comma
// would precede the bracket.
void JsonWriter::close(char bracket) {
    out_ += bracket;
    has_element_.pop_back();
}

void JsonWriter::key(std::string_view name) {
    separate();
    append_string(name);
    out_ += ':';
    after_key_ = true;
}

void JsonWriter::value(std::string_view text) {
    separate();
    append_string(text);
}

void JsonWriter::value(std::uint64_t number) {
    separate();
    // Room to spare: the largest 64-bit value has 20 digits.
    char buffer[24];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, number).ptr;
    out_.append(buffer, end);
}

void JsonWriter::value(double number) {
    separate();
    // to_chars would write "inf" or "nan", which JSON does not have.
    if (!std::isfinite(number)) {
        out_ += "null";
        return;
    }
    char buffer[32];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, number).ptr;
    const std::string_view text(buffer, static_cast<std::size_t>(end - buffer));
    out_ += text;
    // Keep the number a floating-point one to readers: 25 is written 25.0.
    if (text.find_first_of(".e") == std::string_view::npos) out_ += ".0";
}

void JsonWriter::value(bool flag) {
    separate();
    out_ += flag ? "true" : "false";
}

void JsonWriter::null() {
    separate();
    out_ += "null";
}

void JsonWriter::value(const std::vector<std::string>& texts) {
    begin_array();
    for (const auto& text : texts) value(text);
    end_array();
}

void JsonWriter::append_string(std::string_view text) {
    // Most texts (keys, names, identifiers) are printable ASCII without a quote or a backslash:
    // one pass to see that, one append.
    if (plain_ascii_prefix(text) == text.size()) {
        out_ += '"';
        out_.append(text);
        out_ += '"';
        return;
    }
    // Declared outside the if because text may point into it for the rest of the function.
    std::string replaced;
    if (!is_utf8(text)) {
        replaced = utf8_lossy(text);
        text = replaced;
    }
    static constexpr char hex[] = "0123456789abcdef";
    out_ += '"';
    std::size_t plain = 0;  // start of the run that needs no escaping
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c >= 0x20 && c != '"' && c != '\\') continue;
        // Unescaped runs are copied whole: for a"b the quote at index 1 flushes "a" and moves
        // plain to 2, and the append after the loop adds "b".
        out_.append(text.substr(plain, i - plain));
        plain = i + 1;
        switch (c) {
            case '"': out_ += "\\\""; break;
            case '\\': out_ += "\\\\"; break;
            case '\b': out_ += "\\b"; break;
            case '\f': out_ += "\\f"; break;
            case '\n': out_ += "\\n"; break;
            case '\r': out_ += "\\r"; break;
            case '\t': out_ += "\\t"; break;
            default:
                out_ += "\\u00";
                out_ += hex[c >> 4];
                out_ += hex[c & 0xF];
        }
    }
    out_.append(text.substr(plain));
    out_ += '"';
}

}  // namespace vesk::cli
