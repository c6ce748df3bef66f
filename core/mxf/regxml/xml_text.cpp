/*
 * Turns text into XML 1.0 element content and undoes the escaped form. The two predicates in the
 * unnamed namespace decide which characters XML forbids, and both needs_escape and append_xml_text
 * use them, so the check and the writing agree. append_xml_text copies unchanged stretches in one
 * piece and breaks them only at a character that is replaced or dropped. unescape_xml_text
 * reverses the "$#x…;" escapes but leaves entity references alone.
 */
#include "core/mxf/regxml/xml_text.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>

#include "core/utf8.h"

namespace vesk::regxml {

namespace {

bool forbidden_byte(unsigned char c) { return c < 0x20 && c != '\t' && c != '\n' && c != '\r'; }

// U+FFFE and U+FFFF are EF BF BE and EF BF BF in UTF-8.
bool forbidden_nonchar(std::string_view t, std::size_t i) {
    return i + 2 < t.size() && static_cast<unsigned char>(t[i]) == 0xef &&
           static_cast<unsigned char>(t[i + 1]) == 0xbf &&
           (static_cast<unsigned char>(t[i + 2]) == 0xbe || static_cast<unsigned char>(t[i + 2]) == 0xbf);
}

}  // namespace

std::string unescape_xml_text(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const std::size_t mark = text.find("$#x", i);
        if (mark == std::string_view::npos) break;
        out.append(text.substr(i, mark - i));
        std::size_t end = mark + 3;
        char32_t code = 0;
        // Stops after seven digits, so code cannot overflow; an eighth digit then stands where the
        // ';' must be, and the escape counts as malformed.
        while (end < text.size() && end - mark - 3 < 7 && std::isxdigit(static_cast<unsigned char>(text[end]))) {
            const char c = text[end];
            code = code * 16 + static_cast<char32_t>(c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10);
            ++end;
        }
        const bool digits = end > mark + 3;
        if (digits && end < text.size() && text[end] == ';' && code <= 0x10FFFF && (code < 0xD800 || code > 0xDFFF)) {
            append_utf8(out, code);
            i = end + 1;
        } else {
            // Only the three marker bytes are consumed, so an escape right behind them is still
            // found: "$#x$#x24;" gives "$#x$".
            out.append(text.substr(mark, 3));
            i = mark + 3;
        }
    }
    out.append(text.substr(std::min(i, text.size())));
    return out;
}

bool needs_escape(std::string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i)
        if (forbidden_byte(static_cast<unsigned char>(text[i])) || forbidden_nonchar(text, i)) return true;
    return false;
}

void append_xml_text(std::string& out, std::string_view text, bool escaped) {
    std::size_t run = 0;  // start of the pending run of plain characters
    // Does not move run; each caller sets it past the character it replaced.
    auto flush = [&](std::size_t i) {
        out.append(text.data() + run, i - run);
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        auto c = static_cast<unsigned char>(text[i]);
        const char* entity = nullptr;
        switch (c) {
            case '&': entity = "&amp;"; break;
            case '<': entity = "&lt;"; break;
            case '>': entity = "&gt;"; break;
            case '\r': entity = "&#xD;"; break;  // a literal CR would be read back as LF
            default: break;
        }
        if (entity) {
            flush(i);
            out += entity;
            run = i + 1;
            continue;
        }
        if (forbidden_byte(c)) {
            flush(i);
            if (escaped) out += fmt::format("$#x{:x};", static_cast<unsigned>(c));
            run = i + 1;  // dropped when not escaping: the text must stay well-formed
            continue;
        }
        if (forbidden_nonchar(text, i)) {
            flush(i);
            if (escaped) out += static_cast<unsigned char>(text[i + 2]) == 0xbe ? "$#xfffe;" : "$#xffff;";
            // With the loop's own ++i this skips all three bytes of the character.
            i += 2;
            run = i + 1;
            continue;
        }
        // Keeps a literal "$#x41;" from being read back as "A": it is written "$#x24;#x41;", which
        // unescapes to the original.
        if (c == '$' && escaped) {
            flush(i);
            out += "$#x24;";
            run = i + 1;
        }
    }
    flush(text.size());
}

}  // namespace vesk::regxml
