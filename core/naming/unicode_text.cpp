/*
 * Cuts UTF-8 text to its first or last characters without splitting one, stepping forwards by the
 * lengths utf8_unit_at reports; the results are views into the caller's text.
 */
#include "core/naming/unicode_text.h"

#include <vector>

namespace vesk {

std::string_view first_chars(std::string_view text, std::size_t count) {
    std::size_t pos = 0;
    for (std::size_t n = 0; n < count && pos < text.size(); ++n) pos += utf8_unit_at(text, pos).length;
    return text.substr(0, pos);
}

std::string_view last_chars(std::string_view text, std::size_t count) {
    std::vector<std::size_t> starts;
    // Character boundaries are found from the front, so every start is noted before counting back.
    for (std::size_t pos = 0; pos < text.size(); pos += utf8_unit_at(text, pos).length) starts.push_back(pos);
    if (count >= starts.size()) return text;
    return text.substr(starts[starts.size() - count]);
}

}  // namespace vesk
