/*
 * Builds the pieces of a generated file name: fills date layouts through replace_all, and turns
 * text into one path component by normalising it and then swapping forbidden bytes in place. The
 * copying sanitiser only wraps the in-place one, so both give the same result.
 */
#include "core/naming/filename_rules.h"

#include "core/naming/unicode_text.h"

namespace vesk {

bool replace_all(std::string& text, std::string_view from, std::string_view to) {
    // An empty `from` is refused because it matches everywhere and the loop would never advance.
    std::size_t pos = text.find(from);
    if (pos == std::string::npos || from.empty()) return false;
    std::string out;
    out.reserve(text.size() + to.size());
    std::size_t copied = 0;
    while (pos != std::string::npos) {
        out.append(text, copied, pos - copied);
        out.append(to);
        copied = pos + from.size();
        pos = text.find(from, copied);
    }
    out.append(text, copied);
    text = std::move(out);
    return true;
}

std::string apply_date_format(std::string_view format, std::optional<std::string_view> year,
                              std::string_view month, std::string_view day) {
    std::string text(format);
    if (year) {
        // "YYYY" goes before "YY"; the other way round, 2024 would come out as "2424".
        replace_all(text, "YYYY", *year);
        replace_all(text, "YY", year->size() >= 2 ? year->substr(year->size() - 2) : *year);
    }
    replace_all(text, "MM", month);
    replace_all(text, "DD", day);
    return text;
}

std::string sanitize_filename(std::string_view name) {
    std::string out(name);
    sanitize_filename_in_place(out);
    return out;
}

void sanitize_filename_in_place(std::string& out, std::size_t from) {
    to_nfc_in_place(out, from);
    // Each swap is one byte for one, so the length stays, and bytes of multi-byte UTF-8 characters
    // (0x80 and up) match no case.
    for (std::size_t i = from; i < out.size(); ++i) {
        char& c = out[i];
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) {
            c = '_';
            continue;
        }
        switch (c) {
            case ':': case '/': case '\\': c = '-'; break;
            case '*': case '?': case '<': case '>': case '|': c = '_'; break;
            case '"': c = '\''; break;
            default: break;
        }
    }
}

}  // namespace vesk
